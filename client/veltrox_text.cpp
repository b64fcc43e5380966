/*
 * Checks texts against what xmlrpc-c will send before a call is built, and turns a refused text
 * into a fault and a return code. veltrox_text_params_check walks a call's format alongside its
 * arguments, using the sendable test and the fault writer; veltrox_text_refused then maps that
 * fault to -22 and any other to -12.
 */
#include "client/veltrox_text.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <xmlrpc-c/util.h>

#include "client/xmlrpc_guard.h"

int veltrox_text_sendable(const char *text)
{
    if (!text)
        return 0;
    xmlrpc_env_guard env;
    xmlrpc_validate_utf8(&env, text, strlen(text));
    return !env.failed();
}

void veltrox_text_fault(xmlrpc_env *envP, const char *field_format, ...)
{
    // A longer field name is cut to 319 characters.
    char field[320];
    va_list args;
    va_start(args, field_format);
    vsnprintf(field, sizeof(field), field_format, args);
    va_end(args);
    xmlrpc_env_set_fault_formatted(envP, XMLRPC_INVALID_UTF8_ERROR, "%s is not valid UTF-8",
                                   field);
}

int veltrox_text_refused(const char *func, const xmlrpc_env *envP)
{
    if (envP->fault_code != XMLRPC_INVALID_UTF8_ERROR)
        return -12;
    fprintf(stderr, "%s: %s, call refused\n", func, envP->fault_string);
    return -22;
}

int veltrox_text_params_check(xmlrpc_env *envP, const char *format, va_list args)
{
    if (format[0] != '(')
        return 0;
    va_list walk;
    // The copy is walked, so the caller's args are still unread for the call itself.
    va_copy(walk, args);
    int bad = 0;
    /* Only the flat parameter lists the server functions use are walked;
     * anything else is left to xmlrpc-c's own check. */
    for (int n = 1; format[n] && format[n] != ')' && !bad; n++) {
        // Each letter takes its argument off the copy so that the next lines up; bad keeps the
        // letter's index, counted from 1 after the '('. Example: "(isiiASs)" with an invalid last
        // text sets bad to 7.
        switch (format[n]) {
        case 'i':
        case 'b':
            (void)va_arg(walk, int);
            break;
        case 'I':
            (void)va_arg(walk, xmlrpc_int64);
            break;
        case 'd':
            (void)va_arg(walk, double);
            break;
        case 'A':
        case 'S':
            (void)va_arg(walk, xmlrpc_value *);
            break;
        case '6':
            (void)va_arg(walk, const unsigned char *);
            (void)va_arg(walk, size_t);
            break;
        case 's': {
            const char *text = va_arg(walk, const char *);
            if (format[n + 1] == '#') {
                n = -1; /* counted strings are xmlrpc-c's to check */
                break;
            }
            if (text && !veltrox_text_sendable(text))
                bad = n;
            break;
        }
        default:
            n = -1;
        }
        if (n < 0)
            break;
    }
    va_end(walk);
    if (bad)
        veltrox_text_fault(envP, "parameter %d", bad);
    return bad ? -22 : 0;
}
