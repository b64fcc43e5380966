#ifndef VELTROX_SIM_HOSTILE_H
#define VELTROX_SIM_HOSTILE_H

/* Reply bodies of a hostile or broken server, sent as they stand (see
 * server::raw_reply): well-formed XML-RPC responses that cost a client's
 * parser its stack or its memory. */

#include <memory>
#include <string>

namespace sim {

/* A response whose value is `levels` arrays nested in each other; 100,000
 * levels weigh 4.3 MB. */
std::string deep_reply(size_t levels);

/* A response whose value is an array of `count` empty <value></value>
 * elements (15 bytes each). */
std::string empty_values_reply(size_t count);

/* The body named by a veltrox-sim "--hostile" kind: "deep" (100,000
 * levels) or "wide" (2,000,000 empty values, 30 MB); NULL for another
 * name. */
std::shared_ptr<const std::string> hostile_reply(const std::string &kind);

} // namespace sim

#endif
