#include "playlist/control_status.h"

#include <string.h>

#include <map>
#include <memory>
#include <mutex>

#include "playlist/playout.h"

namespace {

struct snapshot {
    std::mutex lock;
    veltrox_status_t status;
    bool valid = false;
};

/* Keyed by player; the table's lock is held only to find an entry. */
std::mutex table_lock;
std::map<const player_t *, std::unique_ptr<snapshot>> table;

snapshot *find(const player_t *player)
{
    std::lock_guard<std::mutex> guard(table_lock);
    auto it = table.find(player);
    return it == table.end() ? nullptr : it->second.get();
}

void store(srv_t *srv, veltrox_status_t *status, void *cookie, int f_new)
{
    snapshot *s = static_cast<snapshot *>(cookie);
    std::lock_guard<std::mutex> guard(s->lock);
    s->status = *status;
    s->valid = true;
}

} // namespace

int control_status_attach(player_t *player)
{
    snapshot *s;
    {
        std::lock_guard<std::mutex> guard(table_lock);
        std::unique_ptr<snapshot> &slot = table[player];
        if (!slot)
            slot.reset(new snapshot());
        s = slot.get();
    }
    return srv_status_cb_add(&player->srv, store, s);
}

void control_status_detach(player_t *player)
{
    std::lock_guard<std::mutex> guard(table_lock);
    table.erase(player);
}

int control_status_last(player_t *player, veltrox_status_t *status)
{
    snapshot *s = find(player);
    if (s) {
        std::lock_guard<std::mutex> guard(s->lock);
        if (s->valid) {
            *status = s->status;
            /* Any result but 0 is a failed poll, a positive one too: its
             * zeroed status says nothing of the channel. */
            return status->result;
        }
    }
    memset(status, 0, sizeof(*status));
    return -2;
}
