/*
 * Checks vtr_reply_fits, which says whether a received reply id may answer a sent command id. A
 * fixed case list pins single pairs. A walk over the whole table checks each request's answers by
 * its type nibble, using vtr_cmd_find for the rows.
 */
#include "common/vtr/vtr_reply.h"

#include "common/vtr/vtr_cmd.h"

#include <gtest/gtest.h>

TEST(VtrReply, EachCommandTakesOnlyTheRepliesThatCanAnswerIt)
{
    // fits is 1 when the reply may answer the command and 0 otherwise. Time and status data are
    // refused for commands that only expect ACK.
    const struct {
        int cmd, reply, fits;
    } cases[] = {
        {VTR_CMD_FAST_FWD, VTR_CMD_ACK, 1},
        {VTR_CMD_FAST_FWD, VTR_CMD_LTC_TIME_DATA, 0}, /* the late answer to a time poll */
        {VTR_CMD_FAST_FWD, VTR_CMD_STATUS_DATA, 0},
        {VTR_CMD_FAST_FWD, VTR_CMD_NACK, 1},
        {VTR_CMD_LOCAL_ENABLE, VTR_CMD_ACK, 1},
        {VTR_CMD_TIME_CODE_PRESET, VTR_CMD_ACK, 1},
        {VTR_CMD_TIME_CODE_PRESET, VTR_CMD_DEVICE_TYPE_DATA, 0},
        {VTR_CMD_DEVICE_TYPE_REQUEST, VTR_CMD_DEVICE_TYPE_DATA, 1},
        {VTR_CMD_DEVICE_TYPE_REQUEST, VTR_CMD_ACK, 0},
        {VTR_CMD_DEVICE_TYPE_REQUEST, VTR_CMD_NACK, 1},
        {VTR_CMD_STATUS_SENSE, VTR_CMD_STATUS_DATA, 1},
        {VTR_CMD_STATUS_SENSE, VTR_CMD_LTC_TIME_DATA, 0},
        {VTR_CMD_STATUS_SENSE, VTR_CMD_ACK, 0},
        {VTR_CMD_CURRENT_TIME_SENSE, VTR_CMD_LTC_TIME_DATA, 1},
        {VTR_CMD_CURRENT_TIME_SENSE, VTR_CMD_VITC_TIME_DATA, 1},
        {VTR_CMD_CURRENT_TIME_SENSE, VTR_CMD_CORRECTED_LTC_TIME_DATA, 1},
        {VTR_CMD_CURRENT_TIME_SENSE, VTR_CMD_TIMER1_DATA, 1},
        {VTR_CMD_CURRENT_TIME_SENSE, VTR_CMD_STATUS_DATA, 0},
        {VTR_CMD_CURRENT_TIME_SENSE, VTR_CMD_GEN_TIME_DATA, 0},
        {VTR_CMD_TC_GEN_SENSE, VTR_CMD_GEN_TIME_DATA, 1},
        {VTR_CMD_TC_GEN_SENSE, VTR_CMD_GEN_USER_BITS_DATA, 1},
        {VTR_CMD_IN_DATA_SENSE, VTR_CMD_IN_DATA, 1},
        {VTR_CMD_IN_DATA_SENSE, VTR_CMD_OUT_DATA, 0},
        {VTR_CMD_CROSS_FADE_TIME_SENSE, VTR_CMD_CROSS_FADE_TIME_DATA, 1},
        /* No command of the table: it expects nothing in particular. */
        {VTR_CMD_STATUS_DATA, VTR_CMD_ACK, 1},
        {-1, VTR_CMD_LTC_TIME_DATA, 1},
        /* Not a reply of the table. */
        {VTR_CMD_FAST_FWD, 0, 0},
        {VTR_CMD_FAST_FWD, VTR_CMD_LAST + 1, 0},
    };
    // Each pair is named in a failure, including the ids outside the table.
    for (const auto &c : cases)
        EXPECT_EQ(c.fits, vtr_reply_fits(c.cmd, c.reply))
            << vtr_cmd_name(c.cmd) << " answered by " << vtr_cmd_name(c.reply);
}

/* Over the whole table: a command group expects ACK (or the device type),
 * a sense request its data and never ACK, and NACK answers any of them. */
TEST(VtrReply, EveryRequestOfTheTableHasItsOwnAnswers)
{
    for (int cmd = 1; cmd <= VTR_CMD_LAST; cmd++) {
        const vtr_cmd_t *row = vtr_cmd_find(cmd);
        ASSERT_NE(nullptr, row);
        // Only rows of types 0, 2, 4 and 6 are treated as requests; every other row is skipped.
        if (row->type != 0 && row->type != 2 && row->type != 4 && row->type != 6)
            continue;
        // NACK must fit every request, so it is left out of the count below.
        EXPECT_EQ(1, vtr_reply_fits(cmd, VTR_CMD_NACK)) << row->name;
        int answers = 0;
        for (int reply = 1; reply <= VTR_CMD_LAST; reply++) {
            const vtr_cmd_t *r = vtr_cmd_find(reply);
            if (!vtr_reply_fits(cmd, reply) || reply == VTR_CMD_NACK)
                continue;
            answers++;
            // A type 6 sense request may only be answered by type 7 data. DEVICE TYPE REQUEST only
            // by DEVICE TYPE DATA, and any other request only by ACK.
            if (row->type == 6)
                EXPECT_EQ(7, r->type) << row->name << " answered by " << r->name;
            else if (cmd == VTR_CMD_DEVICE_TYPE_REQUEST)
                EXPECT_EQ(VTR_CMD_DEVICE_TYPE_DATA, reply) << r->name;
            else
                EXPECT_EQ(VTR_CMD_ACK, reply) << row->name << " answered by " << r->name;
        }
        // A request that nothing but NACK fits could never succeed.
        EXPECT_LE(1, answers) << row->name;
    }
}
