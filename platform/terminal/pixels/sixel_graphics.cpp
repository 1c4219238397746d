#include "platform/terminal/pixels/sixel_graphics.h"

#include <algorithm>
#include <array>

#include "platform/pc_palette.h"

namespace duvo {
namespace {

constexpr int kColours = 16;
constexpr int kBandRows = 6;
constexpr char kNoBits = '?';  // sixel characters are '?' + the six bits, top row lowest

// Sixel colours are whole percent of each channel.
int Percent(std::uint8_t channel) { return (channel * 100 + 127) / 255; }

// Sixels appended one at a time, a run of the same one as a repeat (!n)
// where that is shorter, the colour selected only where it changes.
class SixelWriter {
public:
    SixelWriter(std::string& out, int selected) : out_(out), selected_(selected) {}

    void Select(int colour) {
        if (colour == selected_) return;
        Flush();
        out_ += '#';
        out_ += std::to_string(colour);
        selected_ = colour;
    }
    void Put(char sixel, int count) {
        if (length_ > 0 && sixel != sixel_) Flush();
        sixel_ = sixel;
        length_ += count;
    }
    // Anything else written (a line end) ends the run first.
    void Flush() {
        if (length_ > 3) {
            out_ += '!';
            out_ += std::to_string(length_);
            out_ += sixel_;
        } else {
            out_.append(static_cast<std::size_t>(length_), sixel_);
        }
        length_ = 0;
    }
    int Selected() const { return selected_; }

private:
    std::string& out_;
    int selected_;
    char sixel_ = 0;
    int length_ = 0;
};

// The colours of a column in a band, with the rows of the band each covers
// (`bits`) and those of every colour after it in the column (`covered`): at
// most one colour a row, and room for a ground colour besides.
struct Column {
    struct Colour {
        std::uint8_t colour;
        std::uint8_t bits;
        std::uint8_t covered;
    };
    std::array<Colour, kBandRows + 1> colours;
    std::uint8_t count = 0;

    void Add(int colour, std::uint8_t bit) {
        for (std::uint8_t at = 0; at < count; ++at) {
            if (colours[at].colour == colour) {
                colours[at].bits |= bit;
                return;
            }
        }
        colours[count++] = Colour{static_cast<std::uint8_t>(colour), bit, 0};
    }
    bool SameAs(const Column& other) const {
        if (count != other.count) return false;
        for (std::uint8_t at = 0; at < count; ++at)
            if (colours[at].colour != other.colours[at].colour || colours[at].bits != other.colours[at].bits) return false;
        return true;
    }
    int width = 1;  // how many columns alike it stands for
};

// The band's columns made ready to paint in passes from the left: pass k
// paints at each column that column's k-th colour, so a pass switches colour
// where the columns do. With a `ground` colour (not negative) the first pass
// paints it over the whole band and each column's other colours go over it;
// without, the first pass paints each column's first colour over the column
// whole. Each column's colours come in the order of `rank`. Returns how many
// passes the band needs.
std::size_t Arrange(const std::vector<Column>& columns, const std::array<int, kColours>& rank, int ground, int rows,
                    std::vector<Column>& arranged) {
    const auto whole = static_cast<std::uint8_t>((1 << rows) - 1);
    arranged = columns;
    std::size_t passes = 0;
    for (Column& column : arranged) {
        if (ground >= 0) {
            column.Add(ground, whole);
            // The ground first.
            for (std::uint8_t at = 0; at < column.count; ++at)
                if (column.colours[at].colour == ground) std::swap(column.colours[0], column.colours[at]);
        }
        // The others in rank order: a handful at most, so by insertion.
        for (std::uint8_t at = ground >= 0 ? 2 : 1; at < column.count; ++at)
            for (std::uint8_t k = at; k > (ground >= 0 ? 1 : 0) &&
                                      rank[column.colours[k].colour] < rank[column.colours[k - 1].colour];
                 --k)
                std::swap(column.colours[k], column.colours[k - 1]);
        std::uint8_t later = 0;
        for (int at = column.count - 1; at >= 0; --at) {
            later |= column.colours[static_cast<std::size_t>(at)].bits;
            column.colours[static_cast<std::size_t>(at)].covered = later;
        }
        if (column.count > 0) column.colours[0].bits = column.colours[0].covered = whole;
        passes = std::max<std::size_t>(passes, column.count);
    }
    return passes;
}

// The arranged band's passes. With `coverLater` each colour also covers the
// rows of the colours painted over it after, which makes runs longer in flat
// pictures; without, it paints only its own rows.
void AppendBand(std::string& out, int& selected, const std::vector<Column>& arranged, std::size_t passes,
                bool coverLater) {
    SixelWriter writer(out, selected);
    for (std::size_t pass = 0; pass < passes; ++pass) {
        if (pass > 0) out += '$';
        std::size_t end = arranged.size();
        while (end > 0 && arranged[end - 1].count <= pass) --end;
        for (std::size_t x = 0; x < end; ++x) {
            if (arranged[x].count <= pass) {
                writer.Put(kNoBits, arranged[x].width);  // paints nothing, in any colour
                continue;
            }
            const Column::Colour& colour = arranged[x].colours[pass];
            writer.Select(colour.colour);
            writer.Put(static_cast<char>(kNoBits + (coverLater ? colour.covered : colour.bits)), arranged[x].width);
        }
        writer.Flush();
    }
    selected = writer.Selected();
}

std::string Select(int colour) { return "#" + std::to_string(colour); }

}  // namespace

std::string EncodeSixel(const IndexedImage& image) {
    const int width_px = image.width_px;
    std::array<bool, kColours> used{};
    for (std::uint8_t pixel : image.pixels) used[pixel & 0x0F] = true;

    std::string out = "\x1bP0;1q\"1;1;" + std::to_string(width_px) + ";" + std::to_string(image.height_px);
    for (int colour = 0; colour < kColours; ++colour) {
        if (!used[static_cast<std::size_t>(colour)]) continue;
        const Rgb& rgb = kPcPalette[static_cast<std::size_t>(colour)];
        out += Select(colour) + ";2;" + std::to_string(Percent(rgb.red)) + ";" + std::to_string(Percent(rgb.green)) +
               ";" + std::to_string(Percent(rgb.blue));
    }

    // The colour selected last: each band starts with it still selected.
    int selected = -1;
    std::vector<Column> columns(static_cast<std::size_t>(width_px));
    std::vector<Column> alike;  // each run of columns alike as one
    std::vector<Column> arranged;
    std::string band, best;
    for (int top = 0; top < image.height_px; top += kBandRows) {
        const int rows = std::min(kBandRows, image.height_px - top);
        std::array<int, kColours> count{};
        for (Column& column : columns) column.count = 0;
        for (int row = 0; row < rows; ++row) {
            const std::uint8_t* pixels =
                &image.pixels[static_cast<std::size_t>(top + row) * static_cast<std::size_t>(width_px)];
            const auto bit = static_cast<std::uint8_t>(1 << row);
            for (int x = 0; x < width_px; ++x) {
                const int colour = pixels[x] & 0x0F;
                ++count[static_cast<std::size_t>(colour)];
                columns[static_cast<std::size_t>(x)].Add(colour, bit);
            }
        }
        alike.clear();
        for (const Column& column : columns) {
            if (!alike.empty() && alike.back().SameAs(column)) {
                ++alike.back().width;
            } else {
                alike.push_back(column);
                alike.back().width = 1;
            }
        }
        // Each column's colours the most frequent in the band first, over no
        // ground, over the most frequent colour and over the one selected
        // now, each with and without covering the later colours' rows: the
        // shortest goes.
        std::array<int, kColours> rank{};
        int mostFrequent = 0;
        for (int colour = 0; colour < kColours; ++colour) {
            for (int other = 0; other < kColours; ++other)
                rank[static_cast<std::size_t>(colour)] +=
                    count[static_cast<std::size_t>(other)] > count[static_cast<std::size_t>(colour)] ||
                    (count[static_cast<std::size_t>(other)] == count[static_cast<std::size_t>(colour)] && other < colour);
            if (rank[static_cast<std::size_t>(colour)] == 0) mostFrequent = colour;
        }
        best.clear();
        int bestSelected = selected;
        const int grounds[] = {-1, mostFrequent, selected};
        for (std::size_t g = 0; g < std::size(grounds); ++g) {
            if (g == 2 && (selected == -1 || selected == mostFrequent)) continue;  // tried already
            const std::size_t passes = Arrange(alike, rank, grounds[g], rows, arranged);
            for (const bool coverLater : {false, true}) {
                band.assign(top > 0 ? "-" : "");
                int after = selected;
                AppendBand(band, after, arranged, passes, coverLater);
                if (best.empty() || band.size() < best.size()) {
                    std::swap(best, band);
                    bestSelected = after;
                }
            }
        }
        out += best;
        selected = bestSelected;
    }
    out += "\x1b\\";
    return out;
}

}  // namespace duvo
