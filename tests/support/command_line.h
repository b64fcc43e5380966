#ifndef VELTROX_TEST_COMMAND_LINE_H
#define VELTROX_TEST_COMMAND_LINE_H

/* Command lines as a program's main sees them, and what an option parser
 * makes of one. */

#include <memory>
#include <string>
#include <vector>

#include "tests/support/stderr_capture.h"

/* argv[0] the program's name, then the arguments, ended by NULL; the
 * strings live as long as the record (a parser may reorder argv). */
class command_line {
public:
    command_line(const std::string &program, std::vector<std::string> args);
    command_line(const command_line &) = delete;
    command_line &operator=(const command_line &) = delete;

    int argc() const { return (int)args_.size(); }
    char **argv() { return argv_.data(); }

private:
    std::vector<std::string> args_;
    std::vector<char *> argv_;
};

/* A new zeroed record after the program's parser: its result and what it
 * wrote to standard error. */
template <class Instance> struct parsed_options {
    std::unique_ptr<Instance> app{new Instance()};
    int result = 0;
    std::string err;
};

template <class Instance>
parsed_options<Instance> parse_options(int (*parser)(int, char **, Instance *),
                                       const std::string &program,
                                       const std::vector<std::string> &args)
{
    parsed_options<Instance> p;
    command_line cl(program, args);
    stderr_capture capture;
    p.result = parser(cl.argc(), cl.argv(), p.app.get());
    p.err = capture.take();
    return p;
}

#endif
