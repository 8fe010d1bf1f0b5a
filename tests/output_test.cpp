#include "output.h"

#include <gtest/gtest.h>

#include <string>

#include "rows.h"
#include "stand_in_streams.h"
#include "tables.h"
#include "zero_rows.h"

namespace {

// Once one write has been refused, nothing more goes out, even when the
// stream would take bytes again: a hole in the middle of the output is worse
// than an output cut short.
TEST(Output, AfterARefusedWriteNothingGoesOutAgain) {
    const std::string large(200000, 'x');
    struct {
        const char* name;
        void (*write)(Output& out, const std::string& large);
    } const writers[] = {
        {"a text", [](Output& out, const std::string&) { write_text(out, "\nmore text\n"); }},
        {"bytes", [](Output& out, const std::string&) { write_bytes(out, "more bytes"); }},
        {"whole buffers", [](Output& out, const std::string& bytes) { write_bytes(out, bytes); }},
        {"a row",
         [](Output& out, const std::string&) {
             mark_written(out, format_row(reserve_space(out, max_row_size), 1, 2));
         }},
        {"tables", [](Output& out, const std::string&) { write_tables(out, 40); }},
        {"zero rows", [](Output& out, const std::string&) { write_zero_rows(out, 34, 300000); }},
    };
    for (const auto& writer : writers) {
        FillingDisk disk(5);
        Output& out = *disk.capture.out;
        write_text(out, "first");
        flush(out);
        ASSERT_FALSE(out.failed);
        write_text(out, "refused");
        flush(out);
        ASSERT_TRUE(out.failed);
        disk.make_room();
        writer.write(out, large);
        EXPECT_EQ(disk.capture.text(), "first") << "after " << writer.name;
        EXPECT_TRUE(out.failed) << writer.name;
    }
}

}  // namespace
