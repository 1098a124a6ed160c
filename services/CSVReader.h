// The game's CSV splitter, shared by the stage table and the localisation table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tv {

class CSVReader {
public:
    // Rows of cells, in file order, up to the first empty line or the first line that begins with a
    // comma. Rows may differ in length.
    static std::vector<std::vector<std::string>> SplitCsvGrid(std::string_view csvText);
    // The cells of one line. Double quotes group commas into a cell and are dropped around it; a
    // trailing CR is dropped; the two characters backslash and 'n' become a line feed.
    static std::vector<std::string> SplitCsvLine(std::string_view line);
};

} // namespace tv
