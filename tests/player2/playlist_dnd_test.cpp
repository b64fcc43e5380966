// Drops on the playlist views with constructed selection data, and the
// source side of a move.

#include "player2/instance.h"
#include "tests/player2/playlist_input_fixture.h"
#include "tests/support/gui_drop.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using drag_context = gui_drop_context;

/* Selection data of the playlist target holding raw bytes. */
struct selection : gui_drop_selection {
    // Wraps raw bytes under the playlist target, letting tests send lengths that are not whole
    // records.
    explicit selection(std::vector<guchar> b)
        : gui_drop_selection("application/playlist_item_t", std::move(b))
    {
    }
    /* The records of these items, as a source view would send them. */
    static selection of(playlist_view &v, std::vector<int> idxs)
    {
        // Copies whole records, event pointers included, so the receiving side sees pointers into
        // this same playlist.
        std::vector<guchar> b;
        for (int idx : idxs) {
            const guchar *p = reinterpret_cast<const guchar *>(&v.app->playlist.item[idx]);
            b.insert(b.end(), p, p + sizeof(playlist_item_t));
        }
        return selection(std::move(b));
    }
};

std::string letters(playlist_view &v)
{
    std::string out;
    for (int i = 0; i < v.app->playlist.count; i++)
        out += v.app->playlist.item[i].event->dst;
    return out;
}

void set_letters(playlist_view &v, const char *dst)
{
    for (int i = 0; dst[i]; i++)
        v.app->playlist.item[i].event->dst[0] = dst[i];
    // Redraws so the view shows the new letters.
    ui_playlist_draw(v.get());
}

void receive(playlist_input &v, drag_context &c, int x, int y, selection &s,
             guint time = GDK_CURRENT_TIME)
{
    // Emits the drop the way GTK would, with the items info code and the caller's time stamp.
    g_signal_emit_by_name(v.view(), "drag-data-received", c.ctx, x, y, &s.data,
                          (guint)PLAYLIST_DRAG_INFO_ITEMS, time);
}

void drop(playlist_input &v, selection &s, int x, int y, GdkDragAction action = GDK_ACTION_COPY,
          guint time = GDK_CURRENT_TIME)
{
    // Source and destination are the same view.
    drag_context c(v.view(), v.view(), action);
    receive(v, c, x, y, s, time);
}

void drop_on_row(playlist_input &v, selection &s, int row)
{
    int x, y;
    v.row_point(row, &x, &y);
    drop(v, s, x, y);
}

// Below every row: no row under the point.
void drop_at_end(playlist_input &v, selection &s)
{
    // y 10000 lies below every row in these small playlists.
    drop(v, s, 4, 10000);
}

TEST(PlaylistDrop, RowsOnPageZeroLandBeforeTheRowAboveAndKeepTheirLetter)
{
    playlist_input v;
    v.fill("I[-]I");
    set_letters(v, "AAAAC");
    veltroxbox_event_t *source = v.app->playlist.item[4].event;

    selection s = selection::of(v, {0, 4});
    // Dropping on row 3 inserts the two copies at index 2, inside the block, where they become '-'
    // members.
    drop_on_row(v, s, 3);
    EXPECT_EQ(v.titles(), "0 1 0 4 2 3 4 ");
    EXPECT_EQ(v.types(), "I[---]I");
    // The copies keep their own letters: A from item 0 and C from item 4.
    EXPECT_EQ(letters(v), "AAACAAC");
    // The dropped rows are the playlist's own copies; the source row is as it was.
    EXPECT_NE(v.app->playlist.item[3].event, source);
    EXPECT_EQ(v.app->playlist.item[6].event, source);
    EXPECT_EQ(source->start_type, 'I');

    selection last = selection::of(v, {1});
    drop_at_end(v, last);
    EXPECT_EQ(v.titles(), "0 1 0 4 2 3 4 1 ");
    // A copy of the block's '[' row dropped at the end becomes a single 'I' item.
    EXPECT_EQ(v.types(), "I[---]II");

    selection first = selection::of(v, {6});
    // Row 0 puts the copy at index 0.
    drop_on_row(v, first, 0);
    EXPECT_EQ(v.titles(), "4 0 1 0 4 2 3 4 1 ");
}

TEST(PlaylistDrop, OnAChannelPageRowsCountThatChannelAndTakeItsLetter)
{
    playlist_input v(2);
    v.fill("IIIII");
    set_letters(v, "ABABB");
    // Page 2 shows channel B's items.
    v.page(2);

    selection s = selection::of(v, {0});
    drop_on_row(v, s, 1); // the page's second row: before its first item
    EXPECT_EQ(v.titles(), "0 0 1 2 3 4 ");
    // The copy of an A item inserted among B's rows takes letter B.
    EXPECT_EQ(letters(v), "ABBABB");

    selection last = selection::of(v, {2});
    drop_at_end(v, last);
    EXPECT_EQ(v.titles(), "0 0 1 2 3 4 1 ");
    EXPECT_EQ(letters(v), "ABBABBB");
    EXPECT_EQ(v.app->playlist.item[2].event->dst[0], 'B'); // the source row was already B
    EXPECT_EQ(v.app->playlist.item[0].event->dst[0], 'A');
}

TEST(PlaylistDrop, RefusedPositionInsertsNothing)
{
    playlist_input v;
    v.fill("[-]I");
    // Cues items 0 to 3, the whole block.
    v.cue(0, 0, 3);
    selection s = selection::of(v, {3});
    drop_on_row(v, s, 2); // index 1: inside the cued block
    // The drop is refused and the playlist stays as it was.
    EXPECT_EQ(v.titles(), "0 1 2 3 ");
}

TEST(PlaylistDrop, OddLengthsAreIgnored)
{
    const size_t size = sizeof(playlist_item_t);
    // Each length is shorter than the three records built, so resize only cuts. For example
    // 2*size+4 reports c=2, and length 1 reports c=0.
    for (size_t length : {size_t(1), size - 1, size + 1, 2 * size + 4}) {
        SCOPED_TRACE(length);
        playlist_input v;
        v.fill("II");
        selection whole = selection::of(v, {0, 1, 0});
        whole.bytes.resize(length);
        selection s(whole.bytes);

        stderr_capture err;
        drop_at_end(v, s);
        EXPECT_EQ(v.titles(), "0 1 ");
        std::string expected = "playlist_drag_data_received: ODD ITEMS, c=" +
                               std::to_string(length / size) + ", sz=" + std::to_string(length);
        // Exactly one warning is logged, and nothing is inserted.
        EXPECT_EQ(count_of(err.take(), expected), 1);
    }
}

TEST(PlaylistDrop, MotionFromElsewhereTakesTheSuggestedAction)
{
    playlist_input v;
    GtkWidget *other = gtk_label_new("");
    gui_window elsewhere(other);
    for (GdkDragAction suggested : {GDK_ACTION_COPY, GDK_ACTION_MOVE}) {
        drag_context c(elsewhere.window, v.view(), suggested,
                       (GdkDragAction)(GDK_ACTION_COPY | GDK_ACTION_MOVE));
        // Clears the action so the test can see that motion set it.
        c.ctx->action = (GdkDragAction)0;
        EXPECT_TRUE(playlist_drag_motion(v.view(), c.ctx, 4, 4, GDK_CURRENT_TIME, v.get()));
        EXPECT_EQ(c.ctx->action, suggested);
    }
}

/* Stands in for the drag source's end of the selection: owns the drop
 * selection and, as GTK's drag source does, answers a request to delete by
 * emitting "drag-data-delete" on the source view. Only requests made with
 * this process's own time stamp count, since the display is shared. */
struct drag_source_end {
    GtkWidget *owner;
    GtkWidget *source;
    GdkDragContext *ctx = nullptr;
    // The low 24 bits come from the pid, so requests from another process on the same display have
    // a different stamp.
    guint32 time = 0x5a000000u | ((guint32)getpid() & 0xffffffu);
    int deletes = 0;

    explicit drag_source_end(GtkWidget *view) : source(view)
    {
        GdkAtom selection = gdk_atom_intern_static_string("XdndSelection");
        owner = gtk_invisible_new();
        gtk_widget_realize(owner);
        // Owns the drag selection and offers the DELETE target, which a finished move asks for.
        gtk_selection_add_target(owner, selection, gdk_atom_intern_static_string("DELETE"), 0);
        g_signal_connect(owner, "selection-get", G_CALLBACK(on_get), this);
        EXPECT_TRUE(gtk_selection_owner_set(owner, selection, GDK_CURRENT_TIME));
    }
    ~drag_source_end() { gtk_widget_destroy(owner); }

    static void on_get(GtkWidget *, GtkSelectionData *data, guint, guint time, gpointer self_)
    {
        drag_source_end *self = static_cast<drag_source_end *>(self_);
        // Ignores requests stamped with another time.
        if (time != self->time)
            return;
        self->deletes++;
        // The test sets ctx before any drop, so the delete refers to the test's own context.
        g_signal_emit_by_name(self->source, "drag-data-delete", self->ctx);
    }
};

TEST(PlaylistMove, SourceRowsGoOnlyWhenInsertedAndNotCued)
{
    playlist_input v;
    v.fill("I[-]II");
    // Cues items 1 to 3, the block.
    v.cue(0, 1, 3);
    drag_source_end source(v.view());
    drag_context c(v.view(), v.view(), GDK_ACTION_MOVE);
    source.ctx = c.ctx;

    // Rows 0 and 2 move to the end: row 2 is cued and stays.
    v.select({0, 2});
    GtkSelectionData data = {};
    data.target = gdk_atom_intern_static_string("application/playlist_item_t");
    // Building a move's data marks both source rows with del = 1, including the cued row 2.
    playlist_drag_data_get_cb(v.view(), c.ctx, &data, PLAYLIST_DRAG_INFO_ITEMS, source.time, v.get());
    ASSERT_EQ(data.length, (gint)(2 * sizeof(playlist_item_t)));
    EXPECT_EQ(v.app->playlist.item[0].del, 1);
    EXPECT_EQ(v.app->playlist.item[2].del, 1);
    // The record that is sent carries del 0, so the inserted copy is not marked.
    EXPECT_EQ(reinterpret_cast<playlist_item_t *>(data.data)[0].del, 0);

    selection s(std::vector<guchar>(data.data, data.data + data.length));
    g_free(data.data);
    // The drop at the end uses the source's stamp, so the DELETE request reaches the source's
    // handler once. Only the uncued row 0 is removed, and row 2 stays.
    receive(v, c, 4, 10000, s, source.time);
    EXPECT_EQ(source.deletes, 1);
    EXPECT_EQ(v.titles(), "1 2 3 4 5 0 2 ");
    EXPECT_EQ(v.types(), "[-]IIII");
    for (int i = 0; i < v.app->playlist.count; i++)
        EXPECT_EQ(v.app->playlist.item[i].del, 0) << i;

    // A move the destination refuses leaves the source rows where they are.
    v.select({3});
    data = {};
    data.target = gdk_atom_intern_static_string("application/playlist_item_t");
    playlist_drag_data_get_cb(v.view(), c.ctx, &data, PLAYLIST_DRAG_INFO_ITEMS, source.time, v.get());
    selection refused(std::vector<guchar>(data.data, data.data + data.length));
    g_free(data.data);
    int x, y;
    // Index 1 lies inside the cued block, so the drop is refused and no DELETE is requested.
    v.row_point(2, &x, &y); // index 1: inside the cued block
    receive(v, c, x, y, refused, source.time);
    EXPECT_EQ(source.deletes, 1);
    EXPECT_EQ(v.titles(), "1 2 3 4 5 0 2 ");

    // A copy marks nothing, so a stray delete removes nothing.
    drag_context copy(v.view(), v.view(), GDK_ACTION_COPY);
    data = {};
    data.target = gdk_atom_intern_static_string("application/playlist_item_t");
    playlist_drag_data_get_cb(v.view(), copy.ctx, &data, PLAYLIST_DRAG_INFO_ITEMS, source.time, v.get());
    g_free(data.data);
    // Called directly: with nothing marked under a copy, nothing is removed.
    playlist_drag_data_delete(v.view(), copy.ctx, v.get());
    EXPECT_EQ(v.titles(), "1 2 3 4 5 0 2 ");
}

TEST(PlaylistDrag, SendsTheSelectionOfItsOwnView)
{
    playlist_input v(2);
    v.fill("IIII");
    v.select({1, 3});
    GtkWidget *source = v.view();
    // After this the view at page 1 differs from source, yet the data comes from source's
    // selection.
    v.page(1); // hovering a tab turns the page while the drag goes on

    drag_context c(source, v.view(), GDK_ACTION_MOVE);
    GtkSelectionData data = {};
    data.target = gdk_atom_intern_static_string("application/playlist_item_t");
    playlist_drag_data_get_cb(source, c.ctx, &data, PLAYLIST_DRAG_INFO_ITEMS, 0, v.get());
    ASSERT_EQ(data.length, (gint)(2 * sizeof(playlist_item_t)));
    const playlist_item_t *sent = reinterpret_cast<const playlist_item_t *>(data.data);
    EXPECT_EQ(sent[0].event, v.app->playlist.item[1].event);
    EXPECT_EQ(sent[1].event, v.app->playlist.item[3].event);
    g_free(data.data);
    // Both sent rows are marked for a move.
    EXPECT_EQ(v.app->playlist.item[1].del + v.app->playlist.item[3].del, 2);
}

TEST(PlaylistDrag, NothingSelectedSendsNothing)
{
    playlist_input v;
    v.fill("II");
    v.select({});
    drag_context c(v.view(), v.view(), GDK_ACTION_MOVE);
    GtkSelectionData data = {};
    // Stays -1 when nothing is sent, showing the data was left untouched.
    data.length = -1;
    playlist_drag_data_get_cb(v.view(), c.ctx, &data, PLAYLIST_DRAG_INFO_ITEMS, 0, v.get());
    EXPECT_EQ(data.data, nullptr);
    EXPECT_EQ(data.length, -1);
}

} // namespace
