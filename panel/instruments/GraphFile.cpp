#include "panel/instruments/GraphFile.h"

#include "engine/Language.h"
#include "engine/Publics.h"
#include "platform/AnsiUtf8.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string_view>

namespace {

constexpr std::string_view Marker = "#FileVersion";

// A text on one line: a line break inside it would split the file's lines.
AnsiString OneLine(const AnsiString& text)
{
    AnsiString line = text;
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

class TLineWriter {
public:
    void Text(const AnsiString& text) { out_ += OneLine(text) + "\r\n"; }
    void Int(Int64 value) { out_ += std::to_string(value) + "\r\n"; }
    void Real(Extended value) { out_ += GraphRealText(value) + "\r\n"; }
    std::string Bytes() && { return std::move(out_); }

private:
    std::string out_;
};

AnsiString Damaged(std::size_t line)
{
    const AnsiString n = std::to_string(line);
    return ByLanguage<AnsiString>("Die Datei ist keine lesbare Graph-Datei (Zeile " + n + ").",
                                  "The file is not a readable graph file (line " + n + ").",
                                  "Le fichier n'est pas un fichier graphique lisible (ligne " + n + ").");
}

// Whether a number read from the file fits a whole-number field (not a
// number does not).
template <class T>
bool FitsInteger(T value)
{
    return value >= std::numeric_limits<Integer>::min() && value <= std::numeric_limits<Integer>::max();
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The file's lines one after the other; what a line must hold is checked
// where it is read, and a damaged or missing line names its number.
class TLineReader {
public:
    explicit TLineReader(const std::string& bytes) : bytes_(bytes) {}

    std::size_t LineNumber() const { return line_; }
    bool AtEnd() const { return at_ >= bytes_.size(); }

    AnsiString Text()
    {
        if (AtEnd())
            throw EGraphFileError(Damaged(line_ + 1));
        std::size_t end = bytes_.find('\n', at_);
        if (end == std::string::npos)
            end = bytes_.size();
        AnsiString line = bytes_.substr(at_, end - at_);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        at_ = end + 1;
        ++line_;
        return line;
    }
    // A text the recorder wrote: one of an earlier version in today's form.
    AnsiString StoredText() { return AnsiFromStoredText(Text()); }
    Int64 Int(Int64 low, Int64 high)
    {
        const AnsiString line = Text();
        const std::string_view digits = Trimmed(line);
        Int64 value = 0;
        if (!ParseInt(digits, value) || value < low || value > high)
            throw EGraphFileError(Damaged(line_));
        return value;
    }
    // A real as the 80-bit value of its text.
    Extended Real()
    {
        const AnsiString line = Text();
        Extended value = 0;
        if (!ParseReal(Trimmed(line), value))
            throw EGraphFileError(Damaged(line_));
        return value;
    }
    // For the fields held as doubles; beyond a double's range infinite or zero.
    double Double() { return static_cast<double>(Real()); }
    // A count of further lines: each needs at least a line of its own, so a
    // count beyond the lines left is damage, found before anything is kept.
    std::size_t Count(std::size_t linesEach)
    {
        const Int64 n = Int(0, std::numeric_limits<Integer>::max());
        if (static_cast<std::size_t>(n) * linesEach > bytes_.size() - std::min(at_, bytes_.size()))
            throw EGraphFileError(Damaged(line_));
        return static_cast<std::size_t>(n);
    }
    static bool ParseInt(std::string_view text, Int64& value)
    {
        if (text.empty() || text.size() > 19)
            return false;
        std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
        if (i == text.size())
            return false;
        Int64 v = 0;
        for (std::size_t k = i; k < text.size(); ++k) {
            if (text[k] < '0' || text[k] > '9')
                return false;
            v = v * 10 + (text[k] - '0');
        }
        value = text[0] == '-' ? -v : v;
        return true;
    }
    // A decimal or scientific number filling the text (the C locale's
    // form), or the non-finite words the writer uses.
    static bool ParseReal(std::string_view text, Extended& value)
    {
        if (text == "NAN" || text == "INF" || text == "-INF") {
            value = text == "NAN" ? std::nanl("") : text == "INF" ? HUGE_VALL : -HUGE_VALL;
            return true;
        }
        if (text.empty() || text.size() > 64)
            return false;
        for (char c : text)
            if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'E' || c == 'e'))
                return false;
        static const locale_t CLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        const std::string number(text);
        char* end = nullptr;
        errno = 0;
        value = strtold_l(number.c_str(), &end, CLocale);
        return end == number.c_str() + number.size();
    }

private:
    const std::string& bytes_;
    std::size_t at_ = 0;
    std::size_t line_ = 0;
};

} // namespace

AnsiString GraphRealText(Extended value)
{
    return ScientificText(value);
}

std::string WriteGraphFile(const TGraphFile& file)
{
    TLineWriter out;
    out.Int(file.TimebaseIndex);
    out.Text(file.TimeLabel);
    out.Text(file.UnitLabel);
    for (const double v : {file.XStart, file.XEnd, file.YStart, file.YEnd, file.XMinLimit, file.XMaxLimit,
                           file.YMinLimit, file.YMaxLimit})
        out.Real(v);
    out.Text(OneLine(file.Headline) + AnsiString(Marker) + std::to_string(TGraphFile::CurrentVersion));
    out.Int(file.TimeMode);
    out.Real(file.StartZeit);
    out.Int(static_cast<Int64>(file.Comment.size()));
    for (const AnsiString& line : file.Comment)
        out.Text(line);
    out.Int(static_cast<Int64>(file.Traces.size()));
    for (const TGraphTrace& trace : file.Traces) {
        out.Text(trace.Text);
        out.Text(trace.Name);
        out.Int(static_cast<Integer>(trace.Color));
        out.Int(static_cast<Int64>(trace.Samples.size()));
        for (const RecorderSample& sample : trace.Samples) {
            out.Real(sample.Time);
            out.Real(sample.Value);
        }
    }
    out.Int(static_cast<Int64>(file.Annotations.size()));
    for (const TGraphAnnotation& a : file.Annotations) {
        out.Text(a.Text);
        out.Real(a.LabelX);
        out.Real(a.LabelY);
        out.Real(a.PointX);
        out.Real(a.PointY);
    }
    return std::move(out).Bytes();
}

TGraphFile ParseGraphFile(const std::string& bytes)
{
    TGraphFile file;
    TLineReader in(bytes);
    // The first layout begins with the time label: a first line that reads
    // as no number (and is not "0").
    const AnsiString first = in.StoredText();
    const Extended index = std::nearbyint(ParseValueText(first));
    if (index == 0 && first != "0") {
        file.TimebaseIndex = TGraphFile::OldLayoutTimebase;
        file.TimeLabel = first;
    } else {
        // An index outside the sampling table is kept and changes no entry;
        // only one beyond a whole number's range is damage.
        if (!FitsInteger(index))
            throw EGraphFileError(Damaged(1));
        file.TimebaseIndex = static_cast<Integer>(index);
        file.TimeLabel = in.StoredText();
    }
    file.UnitLabel = in.StoredText();
    file.XStart = in.Double();
    file.XEnd = in.Double();
    file.YStart = in.Double();
    file.YEnd = in.Double();
    file.XMinLimit = in.Double();
    file.XMaxLimit = in.Double();
    file.YMinLimit = in.Double();
    file.YMaxLimit = in.Double();
    const AnsiString headline = in.StoredText();
    const std::size_t marker = headline.find(Marker);
    file.Headline = headline.substr(0, marker);
    file.Version = 0;
    if (marker != AnsiString::npos) {
        Int64 version = 0;
        const std::string_view number = Trimmed(std::string_view(headline).substr(marker + Marker.size(), 10));
        if (!TLineReader::ParseInt(number, version) || !FitsInteger(version))
            throw EGraphFileError(Damaged(in.LineNumber()));
        file.Version = static_cast<Integer>(version);
    }
    if (file.Version >= TGraphFile::TimeModeVersion) {
        file.TimeMode = static_cast<Byte>(in.Int(tmNone, tmUhrzeit));
        file.StartZeit = in.Double();
    }
    for (std::size_t n = in.Count(1); n > 0; --n)
        file.Comment.push_back(in.StoredText());
    file.Traces.resize(in.Count(4));
    for (TGraphTrace& trace : file.Traces) {
        trace.Text = in.StoredText();
        trace.Name = in.StoredText();
        trace.Color = static_cast<TColor>(in.Int(std::numeric_limits<Integer>::min(), std::numeric_limits<Cardinal>::max()));
        for (std::size_t n = in.Count(2); n > 0; --n) {
            const double time = in.Double();
            trace.Samples.push_back({time, in.Double()});
        }
    }
    file.Annotations.resize(in.Count(5));
    for (TGraphAnnotation& a : file.Annotations) {
        a.Text = in.StoredText();
        a.LabelX = in.Real();
        a.LabelY = in.Real();
        a.PointX = in.Real();
        a.PointY = in.Real();
    }
    return file;
}
