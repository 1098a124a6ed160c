/*
 * Cuts CSV text into lines, and each line into cells, in two passes. The grid pass splits at line
 * feeds before any quote is looked at, so a quoted cell can hold commas but not a real line feed;
 * the text writes backslash and 'n' instead, which is turned into one as each cell is stored.
 */
#include "services/CSVReader.h"

namespace tv {

namespace {
std::string Unescape(std::string_view cell) {
    std::string out;
    out.reserve(cell.size());
    for (size_t i = 0; i < cell.size(); ++i) {
        // A backslash that ends the cell or stands before another character is copied as it is.
        if (cell[i] == '\\' && i + 1 < cell.size() && cell[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += cell[i];
        }
    }
    return out;
}
} // namespace

std::vector<std::vector<std::string>> CSVReader::SplitCsvGrid(std::string_view csvText) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        size_t lf = csvText.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.push_back(csvText.substr(start));
            break;
        }
        lines.push_back(csvText.substr(start, lf - start));
        start = lf + 1;
    }
    std::vector<std::vector<std::string>> grid;
    for (std::string_view line : lines) {
        if (line.empty() || line.front() == ',') {
            break;
        }
        grid.push_back(SplitCsvLine(line));
    }
    return grid;
}

std::vector<std::string> CSVReader::SplitCsvLine(std::string_view line) {
    std::vector<std::string> cells;
    size_t cellStart = 0;
    bool inQuotes = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            inQuotes = !inQuotes;
            continue;
        }
        if (inQuotes || c != ',') {
            continue;
        }
        if (i > cellStart && line[i - 1] == '"') {
            // Quoted cell: drop the opening quote and the closing one before the comma.
            size_t from = cellStart + 1;
            size_t to = i - 1;
            // For "a,b",c the comma is at 5, so from is 1, to is 4 and the cell is a,b. An empty
            // quoted cell has from equal to to.
            cells.push_back(Unescape(to > from ? line.substr(from, to - from) : std::string_view{}));
        } else {
            cells.push_back(Unescape(line.substr(cellStart, i - cellStart)));
        }
        cellStart = i + 1;
    }
    // Nothing after the last comma means no further cell: a,b, gives two cells, so callers must
    // check a row's length.
    if (cellStart < line.size()) {
        std::string_view rest = line.substr(cellStart);
        // Only a CR is a line end; an LF-only file keeps the last real character of its last cell.
        if (rest.back() == '\r') {
            rest.remove_suffix(1);
        }
        if (!rest.empty() && rest.front() == '"') {
            rest.remove_prefix(1);
            if (!rest.empty() && rest.back() == '"') {
                rest.remove_suffix(1);
            }
        }
        cells.push_back(Unescape(rest));
    }
    return cells;
}

} // namespace tv
