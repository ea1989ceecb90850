#pragma once

// A hold on libcurl's global state. main() takes one before any thread starts; each transfer
// takes one too, so libcurl is cleaned up only when the last holder lets go, even when that is
// a worker that was let go at exit.
class CurlLibrary {
public:
    CurlLibrary();
    ~CurlLibrary();
    CurlLibrary(const CurlLibrary &) = delete;
    CurlLibrary &operator=(const CurlLibrary &) = delete;
};
