#ifndef VELTROXBOX_WHOIS_H
#define VELTROXBOX_WHOIS_H

/* The metadata lookup ("whois") service: one HTTP GET per media id and tag,
 * answered with key, TAB, value lines. */

/* The lookup settings, filled once from "--whois-method" and
 * "--whois-arg-0" to "--whois-arg-3". For method 0, args[0] is the URL
 * template with the placeholders "<MEDIA_ID>" and "<TAG>". */
typedef struct veltroxbox_whois_meta_desc {
    int method;
    char args[4][260];
    void *runtime;
} veltroxbox_whois_meta_t;

/* A reply body being received; data is always NUL-terminated. */
typedef struct whois0_meta_desc {
    char *data;
    int length;
} whois0_meta_t;

int veltroxbox_whois_init(veltroxbox_whois_meta_t *w);
int veltroxbox_whois_release(veltroxbox_whois_meta_t *w);

/* Asks the service about media_id and tag (NULL: none). Returns the number of
 * pairs (1 or more) with *list holding key, value, key, value, ..., NULL in
 * heap strings; or, with *list NULL: -2 for no pair or an unknown method,
 * -14 when the transfer failed (HTTP errors and time-outs included), -22
 * when the filled URL does not fit its 259 characters or still holds a
 * placeholder (a second one, or "<TAG>" without a tag), -122 for an empty
 * reply, -12 without memory. */
[[nodiscard]] int veltroxbox_whois_req(veltroxbox_whois_meta_t *w, const char *media_id,
                                       const char *tag, char ***list);

/* Reads a reply body (key, TAB, value lines; a line that begins with a TAB
 * continues the value before it) into *list as veltroxbox_whois_req hands it
 * out. Returns the number of pairs, -2 for none, -12 without memory. */
[[nodiscard]] int veltroxbox_whois_parse_reply(const char *data, char ***list);

#endif
