/* ".tfr" record lists are outside input: any bytes read safely into items
 * with terminated texts, and what is written from them reads back to the
 * same items and writes the very same text again. */

#include "fuzz/fuzz_file.h"
#include "ingest/reclist_tfr.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

int collect(void *cookie, reclist_item_t *item)
{
    static_cast<std::vector<reclist_item_t> *>(cookie)->push_back(*item);
    return 0;
}

std::vector<reclist_item_t> read_bytes(const void *data, size_t size)
{
    std::vector<reclist_item_t> items;
    FILE *f = fuzz_file_read(data, size);
    if (reclist_tfr_read(f, collect, &items))
        abort();
    fclose(f);
    return items;
}

std::string write_items(const std::vector<reclist_item_t> &items)
{
    return fuzz_file_written(
        [&items](FILE *f) { return reclist_tfr_write(f, items.data(), (int)items.size()); });
}

void check_texts(const reclist_item_t &item)
{
    for (const char *text : {item.id, item.tape, item.profile})
        if (!memchr(text, 0, 260))
            abort();
    if (item.idx != -1 || item.sel || item.flags)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<reclist_item_t> first = read_bytes(data, size);
    for (const reclist_item_t &item : first)
        check_texts(item);
    std::string text = write_items(first);

    std::vector<reclist_item_t> second = read_bytes(text.data(), text.size());
    if (second.size() != first.size())
        abort();
    for (size_t i = 0; i < first.size(); i++)
        if (strcmp(first[i].id, second[i].id) || strcmp(first[i].tape, second[i].tape) ||
            strcmp(first[i].profile, second[i].profile))
            abort();
    if (write_items(second) != text)
        abort();
    return 0;
}
