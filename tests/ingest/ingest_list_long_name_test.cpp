// A record list's file name is kept whole or refused with a message: cut to
// the 259 bytes the list keeps for its quick save, a name would be another
// file, read or overwritten in its place.

#include "ingest/ingest_list.h"
#include "ingest/instance.h"
#include "ingest/ui_list_dialogs.h"

#include "tests/ingest/ingest_app_fixture.h"
#include "tests/support/gui_file_chooser.h"
#include "tests/support/gui_harness.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class IngestListLongName : public IngestAppTest {
protected:
    void SetUp() override
    {
        IngestAppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(start({lib(), "--add-ingest=A", io(), "--vtr=/dev/null"}));
        ctx_ = sub_app(0);
        folder_ = home_.path() + "/" + std::string(242 - home_.path().size() - 1, 'f');
        ASSERT_EQ(folder_.size(), 242u);
        ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
        /* The list was last saved in that folder: the dialogs start there. */
        strcpy(ctx_->filename, (folder_ + "/old.tfr").c_str());
    }
    void add_item(const char *id)
    {
        reclist_item_t item;
        reclist_item_blank(&item);
        strcpy(item.id, id);
        strcpy(item.tape, "T");
        item.dur = 250;
        ASSERT_EQ(ingest_item_save(ctx_, &item), 0);
    }

    static void write_list(const std::string &path, const char *id)
    {
        FILE *f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fprintf(f, "%s\n\tT\n\t00:00:00:00\n\t00:00:10:00\n\t\n\t\n", id);
        fclose(f);
    }

    /* Chooses path in the open dialog; the box that refuses it, once shown. */
    std::shared_ptr<gui_responder> open_refused(const std::string &path)
    {
        std::shared_ptr<gui_responder> refused;
        {
            gui_chooser_answer a(path, false, [&](GtkFileChooser *) {
                refused = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK, 20000);
            });
            ui_dialog_open(ctx_);
            EXPECT_TRUE(a.accepted);
        }
        if (!refused || !gui_responder_wait(refused, 20000))
            return nullptr;
        return refused;
    }

    temp_dir home_{"ingest-long"};
    std::string folder_;
    app_base_t *ctx_ = nullptr;
};

/* Save as with a 26-character name under a 242-character folder: the name
 * does not fit the list's file name, so the save is refused with a message
 * and no file, cut or whole, is written. */
TEST_F(IngestListLongName, SaveAsRefusesANameItCannotKeepWhole)
{
    add_item("NEWS01");
    const std::string chosen = folder_ + "/abcdefghijklmnopqrstuvwxyz.tfr";
    std::shared_ptr<gui_responder> refused;
    int r;
    {
        gui_chooser_answer a(chosen, true, [&](GtkFileChooser *) {
            refused = gui_respond_to_next_dialog({}, GTK_RESPONSE_OK, 20000);
        });
        r = ui_dialog_save(ctx_, 1);
        EXPECT_TRUE(a.accepted);
    }
    EXPECT_NE(r, 0);
    ASSERT_TRUE(refused && gui_responder_wait(refused, 20000));
    EXPECT_EQ(refused->title, "save error");
    EXPECT_NE(refused->text.find("The file name is 273 bytes long; at most 259 can be kept"),
              std::string::npos)
        << refused->text;
    EXPECT_NE(refused->text.find(chosen), std::string::npos) << refused->text;
    EXPECT_EQ(folder_entries(folder_), std::vector<std::string>{});
    EXPECT_STREQ(ctx_->filename, (folder_ + "/old.tfr").c_str());
}

/* Opening such a name is refused too: the file of the cut name beside it
 * is not read in its place. */
TEST_F(IngestListLongName, OpenRefusesANameItCannotKeepWhole)
{
    const std::string whole = folder_ + "/abcdefghijklmnopqrstuvwxyz.tfr";
    const std::string cut = folder_ + "/abcdefghijklmnop";
    ASSERT_EQ(cut.size(), 259u);
    ASSERT_NO_FATAL_FAILURE(write_list(whole, "NEWS01"));
    ASSERT_NO_FATAL_FAILURE(write_list(cut, "WRONG"));
    std::shared_ptr<gui_responder> refused = open_refused(whole);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->title, "load error");
    EXPECT_NE(refused->text.find("cut short it would name another file"), std::string::npos)
        << refused->text;
    EXPECT_EQ(ctx_->reclist.count, 0);
}

/* A name far past the message's old room is refused with the whole name,
 * its end (the file's own name) included. */
TEST_F(IngestListLongName, TheRefusalNamesAVeryLongNameWhole)
{
    std::string deep = folder_;
    while (deep.size() < 1500) {
        deep += "/" + std::string(240, 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    const std::string whole = deep + "/the_list.tfr";
    ASSERT_NO_FATAL_FAILURE(write_list(whole, "NEWS01"));
    std::shared_ptr<gui_responder> refused = open_refused(whole);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->text.find(whole), std::string::npos) << refused->text;
    EXPECT_EQ(ctx_->reclist.count, 0);
}

} // namespace
