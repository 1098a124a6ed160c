/*
 * Checks how CSV text becomes cells, first one line at a time and then as a whole grid. A line
 * handed to the splitter may still carry its CR, and the grid must read the same with either line
 * ending.
 */
#include "services/CSVReader.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using Cells = std::vector<std::string>;

// The name is printed on failure, since the lines themselves differ by hardly visible characters.
struct LineCase {
    const char* name;
    std::string line;
    Cells expected;
};

TEST(CSVReader, SplitsLinesByTheQuoteAndLineEndRules) {
    const LineCase cases[] = {
        {"quoted comma", "a,\"b,c\",d\r", {"a", "b,c", "d"}},
        {"CR LF line", "a,b,c\r", {"a", "b", "c"}},
        {"LF-only line keeps its last character", "a,b,c", {"a", "b", "c"}},
        {"single cell", "speed\r", {"speed"}},
        {"trailing comma before CR gives an empty cell", "a,b,\r", {"a", "b", ""}},
        {"line ending at a comma adds no empty cell", "a,b,", {"a", "b"}},
        {"final quoted cell", "a,\"q\"\r", {"a", "q"}},
        {"final quoted cell without CR", "a,\"q\"", {"a", "q"}},
        {"final quote too short for its quotes", "a,\"\r", {"a", ""}},
        {"doubled quote stays doubled", "\"a\"\"b\",c\r", {"a\"\"b", "c"}},
        {"backslash n becomes a line feed", "x\\ny,z\r", {"x\ny", "z"}},
        {"empty middle cell", "a,,b\r", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSVReader::SplitCsvLine(c.line), c.expected) << c.name;
    }
}

TEST(CSVReader, GridStopsAtTheFirstEmptyLineOrLeadingComma) {
    using Grid = std::vector<Cells>;
    // The blank line ends the grid, so the e,f row after it is dropped.
    EXPECT_EQ(CSVReader::SplitCsvGrid("a,b\nc,d\n\ne,f\n"), (Grid{{"a", "b"}, {"c", "d"}}));
    // An empty first cell ends it too: neither the ,c row nor d,e is read.
    EXPECT_EQ(CSVReader::SplitCsvGrid("a,b\r\n,c\r\nd,e\r\n"), (Grid{{"a", "b"}}));
    EXPECT_EQ(CSVReader::SplitCsvGrid("a,1\r\nb,2\r\n"), (Grid{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(CSVReader::SplitCsvGrid("a,1\nb,2"), CSVReader::SplitCsvGrid("a,1\r\nb,2\r\n"))
        << "LF and CR LF files read the same";
    EXPECT_TRUE(CSVReader::SplitCsvGrid("").empty());
}

} // namespace
} // namespace tv
