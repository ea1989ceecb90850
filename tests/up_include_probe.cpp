// Built only by the room tests, which expect the include to fail.
#include QUIBBET_PROBED_HEADER
