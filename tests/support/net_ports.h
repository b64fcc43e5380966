#ifndef VELTROX_TEST_NET_PORTS_H
#define VELTROX_TEST_NET_PORTS_H

#include <string>

/* "127.0.0.1:PORT" of a loopback port that was free a moment ago and that
 * nothing listens on: a channel that never answers. */
std::string closed_hostport();

#endif
