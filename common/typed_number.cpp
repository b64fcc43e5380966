/*
 * Reads a whole typed field as one decimal int or double, and refuses anything else with words for
 * the operator. Both readers skip blanks and require a sign, point or digit to start, which turns
 * away "inf" and hex prefixes that the C readers would take. They parse with strtoll or
 * g_ascii_strtod and insist that only blanks follow. Only then is the range checked, and *out is
 * clamped to the nearer end on -ERANGE. say writes the message for both kinds of refusal.
 */
#include "common/typed_number.h"

#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <glib.h>

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

const char *skip_blanks(const char *p)
{
    while (blank(*p))
        p++;
    return p;
}

/* Whether a sign and digits start at p (strtoll and strtod would also take
 * what follows blanks, or "inf", or hexadecimal). */
bool starts_number(const char *p, bool fraction)
{
    if (*p == '+' || *p == '-')
        p++;
    // A fraction may start at its point, so "-.5" and ".5" both pass this test.
    if (fraction && *p == '.')
        p++;
    /* Hexadecimal is not what an operator types for a decimal field. */
    return g_ascii_isdigit(*p) && !(p[0] == '0' && (p[1] == 'x' || p[1] == 'X'));
}

void say(char *msg, size_t msg_len, int r, const char *label, const char *range, const char *text)
{
    if (!msg_len)
        return;
    if (r == -EINVAL)
        snprintf(msg, msg_len, "%s takes a number from %s; \"%s\" is not one.", label, range, text);
    else
        snprintf(msg, msg_len, "%s takes a number from %s; %s is outside that range.", label,
                 range, text);
}

} // namespace

int typed_number_int(const char *label, const char *text, int min, int max, int *out, char *msg,
                     size_t msg_len)
{
    if (msg_len)
        msg[0] = '\0';
    if (!text)
        text = "";
    char range[64];
    snprintf(range, sizeof(range), "%d to %d", min, max);

    const char *p = skip_blanks(text);
    if (!starts_number(p, false)) {
        say(msg, msg_len, -EINVAL, label, range, text);
        return -EINVAL;
    }
    char *end;
    errno = 0;
    long long v = strtoll(p, &end, 10);
    // On overflow strtoll returns LLONG_MIN or LLONG_MAX, so a huge negative text still compares
    // below min and clamps to min.
    bool overflow = errno == ERANGE;
    // Digits followed by anything but blanks, such as "12a" or "1.5", are refused as a whole,
    // never read as 12 or 1.
    if (*skip_blanks(end)) {
        say(msg, msg_len, -EINVAL, label, range, text);
        return -EINVAL;
    }
    if (overflow || v < min || v > max) {
        *out = v < min ? min : max;
        say(msg, msg_len, -ERANGE, label, range, text);
        return -ERANGE;
    }
    *out = (int)v;
    return 0;
}

int typed_number_double(const char *label, const char *text, double min, double max, int digits,
                        double *out, char *msg, size_t msg_len)
{
    if (msg_len)
        msg[0] = '\0';
    if (!text)
        text = "";
    char range[96];
    snprintf(range, sizeof(range), "%.*f to %.*f", digits, min, digits, max);

    const char *p = skip_blanks(text);
    char *end = NULL;
    // Text that does not start as a number gets NAN and leaves end NULL, so the test below refuses
    // it. An overflowing value comes back infinite and clamps like any other out-of-range value.
    double v = starts_number(p, true) ? g_ascii_strtod(p, &end) : NAN;
    if (!end || *skip_blanks(end) || isnan(v)) {
        say(msg, msg_len, -EINVAL, label, range, text);
        return -EINVAL;
    }
    if (v < min || v > max) {
        *out = v < min ? min : max;
        say(msg, msg_len, -ERANGE, label, range, text);
        return -ERANGE;
    }
    *out = v;
    return 0;
}
