// Deck replies arrive from the serial line in pieces: recognising any bytes
// in the 20-byte reply buffer must be safe at every length, and a reply the
// table accepts must build back to the same bytes from its parsed data, and
// is weighed as the answer of any command.
#include "common/vtr/vtr_cmd.h"
#include "common/vtr/vtr_reply.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    unsigned char buf[VTR_CMD_BUF_LEN];
    if (size > sizeof(buf))
        size = sizeof(buf);
    memcpy(buf, data, size);

    int id = -2;
    int len = 0;
    for (int got = 1; got <= (int)size && id == -2; got++) {
        len = got;
        id = vtr_cmd_probe(buf, &len);
        if (len > got)
            abort();
    }
    if (id <= 0)
        return 0;
    /* Any reply is weighed against every command the service may have sent. */
    for (int cmd = -1; cmd <= VTR_CMD_LAST + 1; cmd++)
        if (vtr_reply_fits(cmd, id) < 0)
            abort();

    unsigned char again[VTR_CMD_BUF_LEN];
    int again_len = 0;
    int r;
    if (id == VTR_CMD_STATUS_DATA) {
        unsigned char status[VTR_STATUS_LEN] = {};
        int count = -1;
        if (vtr_cmd_parse(buf, len, 0, &count, status) || count != (buf[0] & 0xF))
            abort();
        if (count > VTR_STATUS_LEN)
            return 0;
        r = vtr_cmd_create(id, again, &again_len, 0, count, status);
    } else if (id == VTR_CMD_STATUS_SENSE) {
        int first = -1, count = -1;
        if (vtr_cmd_parse(buf, len, &first, &count))
            abort();
        if ((buf[0] & 0xF) != 1)
            return 0; /* a sense is built with its one byte */
        r = vtr_cmd_create(id, again, &again_len, first, count);
    } else if (id == VTR_CMD_REMAINING_TIME_DATA) {
        int value = 0;
        if (vtr_cmd_parse(buf, len, &value) != -3)
            abort();
        return 0;
    } else {
        int value = 0;
        if (vtr_cmd_parse(buf, len, &value))
            abort();
        r = vtr_cmd_create(id, again, &again_len, value);
    }
    if (r || again_len != len || memcmp(again, buf, (size_t)len))
        abort();
    return 0;
}
