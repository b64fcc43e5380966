/*
 * Checks the client's file transfer and transcoder queue functions against the simulated service:
 * listing with offset and limit, decoding list elements into fixed-size records, adding requests,
 * listing and probing remote files, and the states a request passes through on cancel, restart and
 * delete. records() puts the records in heap arrays with every byte set to 'S', so a test can tell
 * a record the client never wrote from one it cleared. The Queues fixture builds sample targets
 * and transcoder requests. Tests either put these into the simulator's queues under its lock or
 * override a method's reply with reply_with.
 */
#include "client/veltrox.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using sim::i4;
using sim::str;

/* The records are large: keep arrays of them on the heap, filled with a
 * sentinel so that untouched and cleared bytes can be told apart. */
template <class T> std::unique_ptr<T[]> records(size_t n)
{
    // new T[n] leaves the records unset; the memset then gives every byte 'S', which reads as
    // 0x53535353 in an int field and as 'S' in the first char of a string field.
    std::unique_ptr<T[]> r(new T[n]);
    memset((void *)r.get(), 'S', sizeof(T) * n);
    return r;
}

class Queues : public SimTest {
protected:
    // Every field is text, the port included ("21"), and the default password "pw" is what the
    // listing test expects in passw.
    static sim::transfer_target target(const std::string &id, const std::string &passw = "pw")
    {
        sim::transfer_target t;
        t.id = id;
        t.type = "ftp";
        t.title = "Target " + id;
        t.host = id + ".local";
        t.port = "21";
        t.path = "/in";
        t.login = "user";
        t.passw = passw;
        return t;
    }

    // created is 1000 + id, so request 2 lists with created 1002; state 1 and progress 40 are the
    // values a listed request starts with.
    static sim::transcoder_request transcode(int id)
    {
        sim::transcoder_request r;
        r.id = id;
        r.src_object = "/media/src" + std::to_string(id);
        r.dst_object = "/media/dst" + std::to_string(id);
        r.in = "00:00:01:00";
        r.dur = "00:00:10:00";
        r.factory = "ffmpeg";
        r.profile = "h264";
        r.audio_map = "10234567";
        r.audio_conf = 2;
        r.timecode = "burn";
        r.osd = "logo";
        r.state = 1;
        r.progress = 40;
        r.created = 1000 + id;
        return r;
    }
};

TEST_F(Queues, TargetListsStopAtTheLimitAndWriteNothingWithoutOne)
{
    {
        auto w = sim().lock();
        for (const char *id : {"a", "b", "c", "d", "e"})
            w->queues.targets.push_back(target(id));
    }
    const struct {
        int limit;
        int want;
    } cases[] = {{3, 3}, {0, 0}, {-1, 0}, {8, 5}};
    for (const auto &c : cases) {
        auto trg = records<veltrox_filetransfer_target_t>(8);
        EXPECT_EQ(veltrox_filetransfer_targets_list(url(), 0, c.limit, trg.get()), c.want)
            << "limit " << c.limit;
        for (int k = 0; k < c.want; k++) {
            EXPECT_EQ(std::string(trg[k].host), std::string(1, (char)('a' + k)) + ".local");
            EXPECT_STREQ(trg[k].passw, "pw");
        }
        // trg[c.want] is the first record past the count, trg[5] for the last case, and its id
        // must still begin with the sentinel 'S'.
        EXPECT_EQ(trg[c.want].id[0], 'S') << "record past the count was written";
    }
    /* The offset goes to the service. */
    auto trg = records<veltrox_filetransfer_target_t>(2);
    // Offset 3 with limit 2 skips a, b and c, so the first record is target d.
    EXPECT_EQ(veltrox_filetransfer_targets_list(url(), 3, 2, trg.get()), 2);
    EXPECT_STREQ(trg[0].id, "d");
}

TEST_F(Queues, AFailedElementEndsTheWalkWithClearedRecordsAndNoPasswordLogged)
{
    /* Transcoder: the second element lacks "osd", so its second step fails. */
    sim::value first = transcode(1).reply_value();
    sim::value second = transcode(2).reply_value();
    // Without "osd" the second element cannot be decoded; the call still returns 0 and the first
    // record stays filled.
    second.members.erase("osd");
    sim().reply_with("VeltroxFileTranscoder.RequestsList",
                     sim::st({{"result", i4(0)}, {"list", sim::arr({first, second})}}));

    auto req = records<veltrox_filetranscoder_request_t>(3);
    EXPECT_EQ(veltrox_filetranscoder_requests_list(url(), -1, 0, 3, req.get()), 0);
    EXPECT_EQ(req[0].id, 1);
    EXPECT_STREQ(req[0].src.object, "/media/src1");
    EXPECT_STREQ(req[0].osd, "logo");
    EXPECT_STREQ(req[0].audio_map, "10234567");
    EXPECT_EQ(req[0].audio_conf, 2);
    // The failed record keeps id, created and progress, while every string field checked below is
    // empty rather than full of 'S'.
    EXPECT_EQ(req[1].id, 2);
    EXPECT_EQ(req[1].created, 1002);
    EXPECT_EQ(req[1].progress, 40);
    for (const char *text : {req[1].src.object, req[1].dst.local, req[1].in, req[1].factory,
                             req[1].error, req[1].audio_map, req[1].osd, req[1].transfer_target})
        EXPECT_STREQ(text, "");
    // 0x53535353 is an int made of four 'S' bytes: req[2] must be untouched because the walk ended
    // at req[1].
    EXPECT_EQ(req[2].id, 0x53535353) << "record past the failure was written";

    /* Targets: a password never reaches the log, whatever fails. */
    sim::value good = target("a", "first-secret").reply_value();
    sim::value bad = target("b", "second-secret").reply_value();
    // bad lacks "login" and odd has an integer port where text is expected; either makes the
    // second element fail, and the failed record's passw ends up empty.
    bad.members.erase("login");
    sim::value odd = target("c", "third-secret").reply_value();
    odd.members["port"] = i4(21);
    for (const sim::value &broken : {bad, odd}) {
        sim().reply_with("VeltroxFileTransfer.TargetsList",
                         sim::st({{"result", i4(0)}, {"list", sim::arr({good, broken})}}));
        stderr_capture err;
        auto trg = records<veltrox_filetransfer_target_t>(2);
        EXPECT_EQ(veltrox_filetransfer_targets_list(url(), 0, 2, trg.get()), 0);
        EXPECT_STREQ(trg[0].passw, "first-secret");
        EXPECT_STREQ(trg[1].passw, "");
        std::string log = err.take();
        EXPECT_NE(log.find("xmlrpc_decompose_value failed"), std::string::npos);
        // Every password here contains "secret", so any password reaching the log would match this
        // search.
        EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    }
}

TEST_F(Queues, AddsSendTheirParametersInTheServicesOrder)
{
    sim().lock()->queues.targets.push_back(target("archive"));

    auto tr = records<veltrox_filetransfer_request_t>(1);
    // Zeroing the record, instead of keeping the sentinel, leaves every field not set below empty
    // or 0.
    memset((void *)tr.get(), 0, sizeof(tr[0]));
    strlcpy(tr[0].target, "archive", sizeof(tr[0].target));
    tr[0].f_import = 1;
    tr[0].f_delete = 0;
    strlcpy(tr[0].object_local, "/media/promo", sizeof(tr[0].object_local));
    strlcpy(tr[0].object_remote, "/in/promo.mxf", sizeof(tr[0].object_remote));
    strlcpy(tr[0].path_local, "/home/op/promo", sizeof(tr[0].path_local));
    EXPECT_EQ(veltrox_filetransfer_request_add(url(), tr.get()), 0);
    // A transfer request goes out as five values: target, f_import, f_delete, object_local,
    // object_remote; path_local is not among them.
    EXPECT_EQ(params_of("VeltroxFileTransfer.RequestAdd"),
              (std::vector<sim::value>{str("archive"), i4(1), i4(0), str("/media/promo"),
                                       str("/in/promo.mxf")}));

    auto tc = records<veltrox_filetranscoder_request_t>(1);
    memset((void *)tc.get(), 0, sizeof(tc[0]));
    strlcpy(tc[0].src.object, "/media/src", sizeof(tc[0].src.object));
    strlcpy(tc[0].src.local, "LOCAL-SRC", sizeof(tc[0].src.local));
    strlcpy(tc[0].dst.object, "/media/dst", sizeof(tc[0].dst.object));
    strlcpy(tc[0].dst.local, "LOCAL-DST", sizeof(tc[0].dst.local));
    strlcpy(tc[0].in, "10", sizeof(tc[0].in));
    strlcpy(tc[0].dur, "250", sizeof(tc[0].dur));
    strlcpy(tc[0].factory, "ffmpeg", sizeof(tc[0].factory));
    strlcpy(tc[0].profile, "h264", sizeof(tc[0].profile));
    tc[0].f_delete = 1;
    strlcpy(tc[0].audio_map, "01234567", sizeof(tc[0].audio_map));
    tc[0].audio_conf = 3;
    strlcpy(tc[0].timecode, "tc", sizeof(tc[0].timecode));
    strlcpy(tc[0].osd, "osd", sizeof(tc[0].osd));
    strlcpy(tc[0].transfer_target, "archive", sizeof(tc[0].transfer_target));
    tc[0].transfer_f_delete = 1;
    EXPECT_EQ(veltrox_filetranscoder_request_add(url(), tc.get()), 0);
    // Thirteen values go out in this order: src.object, in, dur, dst.object, factory, profile,
    // f_delete, audio_map, audio_conf, timecode, osd, transfer_target, transfer_f_delete;
    // src.local and dst.local are not sent.
    EXPECT_EQ(params_of("VeltroxFileTranscoder.RequestAdd"),
              (std::vector<sim::value>{str("/media/src"), str("10"), str("250"), str("/media/dst"),
                                       str("ffmpeg"), str("h264"), i4(1), str("01234567"), i4(3),
                                       str("tc"), str("osd"), str("archive"), i4(1)}));
}

TEST_F(Queues, RemoteListingAppendsToTheCallersListAndRefusesNonStrings)
{
    {
        auto w = sim().lock();
        sim::transfer_target t = target("archive");
        t.remote = {"/in/a.mxf", "/in/b.mxf", "/out/c.mxf"};
        w->queues.targets.push_back(t);
    }
    // The list is built with calloc and strdup, because the call extends it in place and the test
    // releases it with free; the third slot is the NULL end the call appends after.
    char **list = (char **)calloc(3, sizeof(char *));
    list[0] = strdup("first");
    list[1] = strdup("second");
    char trg[] = "archive", in[] = "/in/", none[] = "/in/zz.mxf";
    // The prefix "/in/" matches two of the three remote names, so 2 is returned and the list grows
    // from two entries to four plus the NULL end.
    EXPECT_EQ(veltrox_filetransfer_list(url(), trg, in, &list), 2);
    const char *want[] = {"first", "second", "/in/a.mxf", "/in/b.mxf"};
    for (int k = 0; k < 4; k++)
        EXPECT_STREQ(list[k], want[k]);
    EXPECT_EQ(list[4], nullptr);

    char a[] = "/in/a.mxf";
    EXPECT_EQ(veltrox_filetransfer_probe(url(), trg, a), 0);
    // -2 is the answer for a name the target does not have.
    EXPECT_EQ(veltrox_filetransfer_probe(url(), trg, none), -2);

    /* A name that is not a string: -14, and the list is still whole. */
    sim().reply_with("VeltroxFileTransfer.ListRemote",
                     sim::st({{"result", i4(0)}, {"list", sim::arr({str("/in/x"), i4(5)})}}));
    // "/in/x" is appended before the integer element fails, so the list grows from four entries to
    // five and is still NULL-terminated.
    EXPECT_EQ(veltrox_filetransfer_list(url(), trg, in, &list), -14);
    int n = 0;
    while (list[n])
        n++;
    EXPECT_EQ(n, 5);
    EXPECT_STREQ(list[4], "/in/x");
    for (char **p = list; *p; p++)
        free(*p);
    free(list);

    /* A NULL list is started. */
    char **fresh = nullptr;
    // clear_overrides drops the reply_with override, so the listing comes from the simulated
    // target again.
    sim().clear_overrides();
    EXPECT_EQ(veltrox_filetransfer_list(url(), trg, in, &fresh), 2);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh[2], nullptr);
    for (char **p = fresh; *p; p++)
        free(*p);
    free(fresh);
}

TEST_F(Queues, TransferRequestsRunOnTheClockAndAnswerCancelRestartAndDelete)
{
    {
        auto w = sim().lock();
        w->queues.targets.push_back(target("archive"));
        // Each transfer takes 20 simulated seconds, and the queue runs them one after another.
        w->queues.job_seconds = 20;
    }
    auto add = records<veltrox_filetransfer_request_t>(1);
    memset((void *)add.get(), 0, sizeof(add[0]));
    strlcpy(add[0].target, "archive", sizeof(add[0].target));
    for (const char *object : {"/media/one", "/media/two", "/media/three"}) {
        strlcpy(add[0].object_local, object, sizeof(add[0].object_local));
        ASSERT_EQ(veltrox_filetransfer_request_add(url(), add.get()), 0);
    }
    // The third transfer will fail with this text when it starts.
    sim().lock()->queues.transfers[2].fail = "disk full";

    auto list = [&](std::vector<int> *states, std::vector<int> *progress) {
        auto req = records<veltrox_filetransfer_request_t>(8);
        int n = veltrox_filetransfer_requests_list(url(), -1, 0, 8, req.get());
        states->clear();
        progress->clear();
        for (int k = 0; k < n; k++) {
            states->push_back(req[k].state);
            progress->push_back(req[k].progress);
        }
        return n;
    };
    std::vector<int> states, progress;
    ASSERT_EQ(list(&states, &progress), 3);
    EXPECT_EQ(states, (std::vector<int>{0, 0, 0}));

    sim().advance(25 * 10); /* 10 s: half of the first */
    list(&states, &progress);
    EXPECT_EQ(states, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(progress[0], 50);

    sim().advance(25 * 10); /* done; then the second runs */
    sim().advance(25 * 5);
    // Another 5 s of the second job's 20 gives progress 25; in this trace state 0 is waiting, 1
    // running and 2 done.
    list(&states, &progress);
    EXPECT_EQ(states, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(progress, (std::vector<int>{100, 25, 0}));

    int second = sim().lock()->queues.transfers[1].id;
    int third = sim().lock()->queues.transfers[2].id;
    EXPECT_EQ(veltrox_filetransfer_request_cancel(url(), second), 0);
    sim().advance(1); /* the third starts and fails */
    list(&states, &progress);
    // The cancelled second job shows state 4, and the failed third shows state 3.
    EXPECT_EQ(states, (std::vector<int>{2, 4, 3}));

    auto got = records<veltrox_filetransfer_request_t>(1);
    EXPECT_EQ(veltrox_filetransfer_request_get(url(), third, got.get()), 0);
    EXPECT_STREQ(got[0].error, "disk full");
    EXPECT_STREQ(got[0].object_local, "/media/three");
    EXPECT_STREQ(got[0].path_local, "") << "the record is cleared before it is filled";

    EXPECT_EQ(veltrox_filetransfer_request_restart(url(), second), 0);
    EXPECT_EQ(veltrox_filetransfer_request_del(url(), third), 0);
    // A second delete of the same id, and a cancel of it, both return -2; the restarted second job
    // is back at state 0 with progress 0.
    EXPECT_EQ(veltrox_filetransfer_request_del(url(), third), -2);
    EXPECT_EQ(veltrox_filetransfer_request_cancel(url(), third), -2);
    list(&states, &progress);
    EXPECT_EQ(states, (std::vector<int>{2, 0}));
    EXPECT_EQ(progress, (std::vector<int>{100, 0}));
}

TEST_F(Queues, TranscoderRequestsAnswerCancelRestartAndDelete)
{
    sim().lock()->queues.transcodes = {transcode(1), transcode(2)};
    // Request 1 keeps state 1 from transcode(), so restart refuses it with -16 until it is
    // cancelled; request 2 is set to 0.
    sim().lock()->queues.transcodes[1].state = 0;

    auto states = [&]() {
        auto req = records<veltrox_filetranscoder_request_t>(4);
        int n = veltrox_filetranscoder_requests_list(url(), -1, 0, 4, req.get());
        std::vector<int> s;
        for (int k = 0; k < n; k++)
            s.push_back(req[k].state);
        return s;
    };
    EXPECT_EQ(veltrox_filetranscoder_request_restart(url(), 1), -16) << "running";
    EXPECT_EQ(veltrox_filetranscoder_request_cancel(url(), 1), 0);
    EXPECT_EQ(states(), (std::vector<int>{4, 0}));
    EXPECT_EQ(veltrox_filetranscoder_request_restart(url(), 1), 0);
    // Cancel set request 1 to 4 and restart set it back to 0; deleting request 2 leaves a single
    // entry.
    EXPECT_EQ(veltrox_filetranscoder_request_del(url(), 2), 0);
    EXPECT_EQ(states(), (std::vector<int>{0}));
    EXPECT_EQ(veltrox_filetranscoder_request_del(url(), 2), -2);
}

TEST_F(Queues, LongObjectNamesAreCutOnAWholeCharacter)
{
    std::string name = "/media/";
    while (name.size() < 5000)
        name += "\xe2\x82\xac"; /* €, three bytes */
    sim::transfer_request r;
    r.id = 1;
    r.target = "archive";
    r.object_local = name;
    r.object_remote = name;
    sim().lock()->queues.transfers.push_back(r);

    auto req = records<veltrox_filetransfer_request_t>(1);
    ASSERT_EQ(veltrox_filetransfer_requests_list(url(), -1, 0, 1, req.get()), 1);
    // "/media/" is 7 bytes and each euro sign 3, so with room for 4095 bytes before the NUL the
    // cut falls after the last whole sign: 7 + 4088 / 3 * 3 = 7 + 1362 * 3 = 4093 bytes.
    size_t whole = 7 + (4095 - 7) / 3 * 3;
    EXPECT_EQ(std::string(req[0].object_local), name.substr(0, whole));
    EXPECT_EQ(std::string(req[0].object_remote), name.substr(0, whole));
}

} // namespace
