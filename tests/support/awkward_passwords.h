#pragma once

// Passwords that a failure description must never show, each holding what trips a parser
// that looks for the end of an address's user-info. Every one holds "cret".
struct AwkwardPassword {
    const char *name;
    // UTF-8.
    const char *password;
};

inline constexpr AwkwardPassword awkwardPasswords[] = {
    {"an apostrophe", "s3cret'x"},
    {"an apostrophe and a space", "it's secret"},
    {"a double quote", "se\"cret"},
    {"an at sign", "se@cret"},
    {"a colon", "se:cret"},
    {"an escaped at sign", "se%40cret"},
    {"spaces", " se cret  word "},
    {"letters beyond ASCII", "sécret密码"},
    {"all of them", "'\"@: %40 é'cret"},
};
