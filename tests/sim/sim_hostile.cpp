/*
 * Builds well-formed XML-RPC response bodies that strain a client's parser: head and tail wrap one
 * param whose value is either arrays nested to a given depth or one flat array of empty values,
 * and hostile_reply builds one by kind name and shares it.
 */
#include "tests/sim/sim_hostile.h"

namespace sim {

namespace {

const char head[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<methodResponse>\r\n<params>\r\n"
                    "<param>";
const char tail[] = "</param>\r\n</params>\r\n</methodResponse>\r\n";

// Concatenates `count` copies of piece, so a count of 0 gives "". The reserve up front avoids
// regrowth when counts run into millions.
std::string repeated(const char *piece, size_t count)
{
    std::string one(piece), out;
    out.reserve(one.size() * count);
    for (size_t k = 0; k < count; k++)
        out += one;
    return out;
}

} // namespace

std::string deep_reply(size_t levels)
{
    return head + repeated("<value><array><data>", levels) + "<value><i4>0</i4></value>" +
           repeated("</data></array></value>", levels) + tail;
}

std::string empty_values_reply(size_t count)
{
    return head + std::string("<value><array><data>") + repeated("<value></value>", count) +
           "</data></array></value>" + tail;
}

std::shared_ptr<const std::string> hostile_reply(const std::string &kind)
{
    if (kind == "deep")
        return std::make_shared<const std::string>(deep_reply(100000));
    if (kind == "wide")
        return std::make_shared<const std::string>(empty_values_reply(2000000));
    return nullptr;
}

} // namespace sim
