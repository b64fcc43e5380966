/*
 * Builds argv from pointers into args_, which nothing resizes afterwards, so they stay valid.
 */
#include "tests/support/command_line.h"

command_line::command_line(const std::string &program, std::vector<std::string> args)
    : args_(std::move(args))
{
    args_.insert(args_.begin(), program);
    for (std::string &s : args_)
        argv_.push_back(&s[0]);
    argv_.push_back(NULL);
}
