#ifndef VELTROX_TEXT_H
#define VELTROX_TEXT_H

/* Texts put into a call. xmlrpc-c sends a string only when it is valid UTF-8
 * of characters up to U+FFFD (it carries nothing beyond) and faults on any
 * other, and its struct setter then releases a key it never made; so every
 * text is checked here before xmlrpc-c sees it. */

#include <stdarg.h>
#include <xmlrpc-c/base.h>

/* 1 when xmlrpc-c can send `text` as a string; 0 otherwise or for NULL. */
int veltrox_text_sendable(const char *text);

/* Puts the fault of a text that cannot be sent into envP: the code
 * XMLRPC_INVALID_UTF8_ERROR and "<field> is not valid UTF-8", the field
 * written with the printf format and its arguments. */
void veltrox_text_fault(xmlrpc_env *envP, const char *field_format, ...)
    __attribute__((format(printf, 2, 3)));

/* After a failed value build: the line "<func>: <fault text>, call refused"
 * for a text that cannot be sent, returning -22; -12 for any other
 * failure (xmlrpc-c fails otherwise only for want of memory). */
int veltrox_text_refused(const char *func, const xmlrpc_env *envP);

/* Checks the texts among the parameters of a call's format (a flat list
 * such as "(isiiASs)") before they are built: 0, or -22 with the fault
 * naming the first text that cannot be sent by its place (from 1). */
int veltrox_text_params_check(xmlrpc_env *envP, const char *format, va_list args);

#endif
