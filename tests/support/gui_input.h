#ifndef VELTROX_TESTS_GUI_INPUT_H
#define VELTROX_TESTS_GUI_INPUT_H

/* Drives the shared one-line input dialog as an operator does: the text
 * pasted over the entry's prefill, then a click on OK. */

#include <memory>
#include <string>

#include "tests/support/gui_harness.h"

/* What the operator saw of one such input. */
struct gui_input_run {
    std::shared_ptr<gui_responder> input;
    std::shared_ptr<gui_responder> refusal; /* the error box, when one was awaited */
    bool shown_under_refusal = false;       /* the input dialog stayed up under it */
    std::string entry_under_refusal;        /* the entry while the box was up */
    std::string entry_after_refusal;        /* when the dialog ran again */
};

/* Arms a responder for the next input dialog: text is pasted and OK
 * clicked. With `refusal`, the error box that must follow is answered and
 * the input dialog, which stays open, is then cancelled; without it, no box
 * may follow (none would be answered). */
std::shared_ptr<gui_input_run> gui_input_paste_and_ok(const std::string &text, bool refusal);

/* "x" repeated n times. */
std::string gui_repeat(const std::string &x, int n);

#endif
