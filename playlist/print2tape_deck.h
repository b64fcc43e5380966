#ifndef PLAYLIST_PRINT2TAPE_DECK_H
#define PLAYLIST_PRINT2TAPE_DECK_H

/* The deck commands a print relies on (STOP, REWIND, the presets): each is
 * done only on the deck's own ACK, since where the tape records follows
 * from them. One the deck gave no reply to is sent again, every poll,
 * while the deck has its time to answer (a reply lost on the line ends no
 * print; each of these may be repeated); a refusal is final. */

#include <stddef.h>

#include <atomic>

#include "common/vtr/vtr_srv.h"

/* Sends cmd (with arg) until the deck answers or answer_ms have passed,
 * poll_ms apart. 0 on its ACK, -EPERM when refused (a NAK or any other
 * answer), -EIO when never answered. */
int print2tape_deck_cmd(vtr_srv_t *vtr, int cmd, int arg, int answer_ms, int poll_ms);

/* The status that ends a print on a result of print2tape_deck_cmd other
 * than 0: "ERROR: VTR refused REWIND", "ERROR: VTR did not answer REWIND"
 * (translated). */
void print2tape_deck_text(int result, int cmd, char *text, size_t size);

/* Waits for the deck's REWIND bit to clear, read from a status the deck
 * gave since answers (the service's VTR_SRV_ANSWERS when its REWIND was
 * answered): a bit read before, or while the deck missed its replies (all
 * clear then), is no word on the rewind. 0 then; -EIO when the deck has
 * answered none of its polls for answer_ms; -ECANCELED once *abort is set. */
int print2tape_deck_rewound(vtr_srv_t *vtr, unsigned answers, int answer_ms, int poll_ms,
                            const std::atomic<int> *abort);

/* The deck's time in frames (its flag bits dropped), or -1 while it has
 * given none since its last missed reply: a deck that missed one reads
 * 00:00:00:00 until it answers its time again, which is no place on its
 * tape. reads (NULL: not wanted): the service's time replies so far, which
 * tell a new reading from the same one read again. */
int print2tape_deck_time(vtr_srv_t *vtr, unsigned *reads = NULL);

/* Bit b as the deck gave it in a status read since answers (the service's
 * VTR_SRV_ANSWERS before the moment the bit must tell of) and since its last
 * missed reply, waited for: 1 or 0; -EIO when the deck has given none for
 * answer_ms; -ECANCELED once *abort is set. A late reply (every bit clear
 * until the deck answers its status again) is no word on the bit. */
int print2tape_deck_bit(vtr_srv_t *vtr, int b, unsigned answers, int answer_ms,
                        const std::atomic<int> *abort);

#endif
