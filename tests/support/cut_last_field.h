#ifndef TESTS_SUPPORT_CUT_LAST_FIELD_H
#define TESTS_SUPPORT_CUT_LAST_FIELD_H

/* Files of the four text playlist readers whose last line, without its line
 * end, ends inside its last field: cut at a plain ASCII byte, the line still
 * parses, as another value than the file held. Whole, each file loads every
 * record; cut, its last record is named and left out. One table for the
 * readers, each test running the rows of its own. */

#include <stddef.h>

#include <string>
#include <vector>

enum cut_reader {
    CUT_PLAYER_PLT = 1, /* VeltroxPlayerUI's ".plt" */
    CUT_SRV_PLT = 2,    /* VeltroxSrvUI's ".plt" */
    CUT_PLY = 4,        /* VeltroxPlayer2UI's ".ply" */
    CUT_TFR = 8,        /* VeltroxIngestUI's ".tfr" */
};

struct cut_field_case {
    int readers; /* cut_reader bits */
    const char *what;
    std::string whole; /* the file, its last line whole and without its line end */
    size_t cut;        /* bytes the cut file lacks at its end */
    int line;          /* first line of the record the cut names */
    std::vector<std::string> ids; /* of the records the whole file loads */

    std::string cut_text() const { return whole.substr(0, whole.size() - cut); }
};

inline const std::vector<cut_field_case> &cut_field_cases()
{
    static const std::string plt_a = "/clips/c1.mxf\n\ta\n\t00:00:01:00\n\t00:00:05:00\n\t1\n"
                                     "\t1025\n\t\n\t\n\t\n\t00:00:00:00\n";
    static const std::string plt_b = "/clips/c2.mxf\n\tb\n\t00:00:02:00\n\t00:00:04:00\n\t2\n\t1026";
    static const std::string ply = "00:00:00:00\tI\t\t\t00:00:01:00\t \t%s\tt\tlogo\t\t\t\t\t\t16:9";
    auto ply_line = [](const char *id) {
        std::string line = ply;
        return line.replace(line.find("%s"), 2, id);
    };
    static const std::string tfr_a = "a\n\tT1\n\t01:00:00:00\n\t00:00:10:00\n\t\n\t\n";
    static const std::string tfr_b = "b\n\tT1\n\t01:00:10:00\n\t00:00:10:00\n\t\n\t01:00:10:12";
    const std::vector<std::string> plt_ids = {"/clips/c1.mxf", "/clips/c2.mxf"};
    static const std::vector<cut_field_case> cases = {
        {CUT_PLAYER_PLT | CUT_SRV_PLT, "the timecode cut to 00:00:10:1",
         plt_a + plt_b + "\n\t\n\t\n\t\n\t00:00:10:12", 1, 11, plt_ids},
        {CUT_PLAYER_PLT | CUT_SRV_PLT, "the timecode cut to 00:00:1",
         plt_a + plt_b + "\n\t\n\t\n\t\n\t00:00:10:12", 4, 11, plt_ids},
        {CUT_SRV_PLT, "the duration cut to 00:00:0",
         plt_a + plt_b.substr(0, plt_b.find("\n\t2")), 4, 11, plt_ids},
        {CUT_SRV_PLT, "the in point cut to 00:00:02:0",
         plt_a + plt_b.substr(0, plt_b.find("\n\t00:00:04")), 1, 11, plt_ids},
        {CUT_SRV_PLT, "the stop mode cut to its TAB", plt_a + plt_b, 4, 11, plt_ids},
        // Written as 1024 plus the mode: fewer digits still read as a number.
        // VeltroxPlayerUI leaves a record that ends there out as incomplete.
        {CUT_SRV_PLT, "the stop mode cut to 102", plt_a + plt_b, 1, 11, plt_ids},
        {CUT_SRV_PLT, "the stop mode cut to 10", plt_a + plt_b, 2, 11, plt_ids},
        {CUT_SRV_PLT, "the stop mode cut to 1", plt_a + plt_b, 3, 11, plt_ids},
        {CUT_PLY, "the channel letter cut", ply_line("a") + "\tB\n" + ply_line("b") + "\tC", 1,
         2, {"a", "b"}},
        {CUT_PLY, "the aspect cut to 16", ply_line("a") + "\tB\n" + ply_line("b"), 2, 2,
         {"a", "b"}},
        {CUT_TFR, "the custom timecode cut to 01:00:10:1", tfr_a + tfr_b, 1, 7, {"a", "b"}},
        {CUT_TFR, "the custom timecode cut to 01:00:1", tfr_a + tfr_b, 4, 7, {"a", "b"}},
    };
    return cases;
}

#endif
