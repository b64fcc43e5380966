#ifndef VELTROX_VTR_REPLY_H
#define VELTROX_VTR_REPLY_H

/* Which replies answer which command. A deck's late answer to an earlier
 * exchange (a time reply to the last poll) may arrive in the next one: a
 * reply that cannot answer the command sent is not its answer. NACK
 * answers any command; a sense request is answered by its own data replies
 * (the device type request by the device type); every other command of the
 * table by ACK. */

/* 1 when reply_id can answer cmd_id, else 0. A cmd_id that is no command
 * (outside the table, or a reply row sent as a frame) expects nothing in
 * particular: any reply of the table answers it. */
int vtr_reply_fits(int cmd_id, int reply_id);

#endif
