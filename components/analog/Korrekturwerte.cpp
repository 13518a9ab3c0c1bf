#include "components/analog/Korrekturwerte.h"

#include "engine/Language.h"
#include "engine/Publics.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "platform/Stream.h"
#include "platform/NamedFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <deque>

namespace {

bool Finite(Extended v)
{
    return std::isfinite(v);
}

// Step 4 of the import: at least two pairs.
void Pad(TKorrekturwerte& values)
{
    if (values.Count() == 0)
        values.Add(0.0L, 0.0L);
    if (values.Count() == 1)
        values.Add(1.0L, 1.0L);
}

// The first pair of each run of equal inputs, by ascending input, that adding
// the pairs one by one (Add) would leave. An Add moves the first pair of every
// run of higher input to that run's end, so each run is a queue turned once
// per lower pair added while it exists; the turns are counted per run from a
// running count of the pairs added per input, instead of touching the list.
std::vector<TKorrekturwert> FirstOfEachRun(const std::vector<TKorrekturwert>& pairs)
{
    std::vector<Extended> keys;
    keys.reserve(pairs.size());
    for (const TKorrekturwert& p : pairs)
        keys.push_back(p.Input);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const std::size_t n = keys.size();
    // Pairs added so far per key, as a Fenwick tree: lower(k) counts those of
    // the keys below k.
    std::vector<std::size_t> added(n + 1, 0);
    const auto lower = [&](std::size_t k) {
        std::size_t sum = 0;
        for (std::size_t i = k; i > 0; i -= i & (0 - i))
            sum += added[i];
        return sum;
    };
    struct TRun {
        std::deque<TKorrekturwert> Queue;
        std::size_t Seen = 0;   // lower(k) when the queue was last turned
    };
    std::vector<TRun> runs(n);
    const auto turn = [&](std::size_t k) {
        TRun& run = runs[k];
        const std::size_t now = lower(k);
        if (!run.Queue.empty())
            for (std::size_t t = (now - run.Seen) % run.Queue.size(); t > 0; --t) {
                run.Queue.push_back(run.Queue.front());
                run.Queue.pop_front();
            }
        run.Seen = now;
    };
    for (const TKorrekturwert& p : pairs) {
        const auto k = static_cast<std::size_t>(std::lower_bound(keys.begin(), keys.end(), p.Input) - keys.begin());
        turn(k);
        runs[k].Queue.push_back(p);
        for (std::size_t i = k + 1; i <= n; i += i & (0 - i))
            ++added[i];
    }
    std::vector<TKorrekturwert> first;
    first.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        turn(k);
        first.push_back(runs[k].Queue.front());
    }
    return first;
}

} // namespace

void TKorrekturwerte::Add(Extended input, Extended output)
{
    pairs_.push_back({input, output});
    if (!sorted_) {
        Sort();
        return;
    }
    // On a sorted list the exchange sort moves only the new pair and, behind
    // it, the first pair of each run of equal inputs: the new pair goes after
    // every pair of lower or equal input, and each later run has its first
    // pair moved to its end. Done in one pass instead of the full sort, which
    // made a long import take hours.
    const auto last = pairs_.end() - 1;
    const auto at = std::upper_bound(pairs_.begin(), last, input,
                                     [](Extended x, const TKorrekturwert& p) { return x < p.Input; });
    std::rotate(at, last, pairs_.end());
    for (auto run = at + 1; run != pairs_.end();) {
        auto end = run + 1;
        while (end != pairs_.end() && end->Input == run->Input)
            ++end;
        std::rotate(run, run + 1, end);
        run = end;
    }
}

void TKorrekturwerte::Sort()
{
    if (sorted_)
        return;
    const std::size_t n = pairs_.size();
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (pairs_[j].Input < pairs_[i].Input)
                std::swap(pairs_[i], pairs_[j]);
    sorted_ = true;
}

void TKorrekturwerte::Change(Integer index, Extended input, Extended output)
{
    if (index < 0 || index >= Count())
        return;
    const std::size_t i = static_cast<std::size_t>(index);
    pairs_[i] = {input, output};
    if ((i > 0 && !(pairs_[i - 1].Input <= input)) || (i + 1 < pairs_.size() && !(input <= pairs_[i + 1].Input)))
        sorted_ = false;
}

void TKorrekturwerte::Delete(Integer index)
{
    if (index >= 0 && index < Count())
        pairs_.erase(pairs_.begin() + index);
}

void TKorrekturwerte::Reset()
{
    Clear();
    Add(0.0L, 0.0L);
    Add(1.0L, 1.0L);
}

Integer TKorrekturwerte::FindIndex(Extended x) const
{
    for (Integer i = 0; i < Count(); ++i)
        if ((*this)[i].Input >= x)
            return i;
    return Count() - 1;
}

Extended TKorrekturwerte::Interpolate(Extended x) const
{
    const Integer n = Count();
    if (n == 0)
        return x;
    if (n == 1)
        return pairs_[0].Output;
    Integer a, b;
    if (x > pairs_[static_cast<std::size_t>(n - 1)].Input) {
        a = n - 2;
        b = n - 1;
    } else if (x < pairs_[0].Input) {
        a = 0;
        b = 1;
    } else {
        Integer lo = 0, hi = n - 1;
        while (hi - lo > 1) {
            const Integer mid = lo + (hi - lo) / 2;
            if (x <= pairs_[static_cast<std::size_t>(mid)].Input)
                hi = mid;
            else
                lo = mid;
        }
        a = lo;
        b = hi;
    }
    const TKorrekturwert& pa = pairs_[static_cast<std::size_t>(a)];
    const TKorrekturwert& pb = pairs_[static_cast<std::size_t>(b)];
    if (pb.Input == pa.Input)
        return x < pb.Input ? pa.Output : pb.Output;
    const Extended m = (pb.Output - pa.Output) / (pb.Input - pa.Input);
    const Extended c = pb.Output - m * pb.Input;
    return m * x + c;
}

void TKorrekturwerte::WriteTo(TWriter& writer) const
{
    writer.WriteInteger(Count());
    for (const TKorrekturwert& p : pairs_) {
        writer.WriteFloat(p.Input);
        writer.WriteFloat(p.Output);
    }
}

void TKorrekturwerte::ReadFrom(TReader& reader)
{
    const Integer count = reader.ReadInteger();
    if (count < 0 || count > MaxCount)
        throw EReadError(SReadError);
    TKorrekturwerte read;
    read.Clear();
    for (Integer i = 0; i < count; ++i) {
        const Extended input = reader.ReadFloat();
        const Extended output = reader.ReadFloat();
        if (!Finite(input) || !Finite(output))
            throw EReadError(SReadError);
        read.Add(input, output);
    }
    *this = std::move(read);
}

bool operator==(const TKorrekturwerte& a, const TKorrekturwerte& b)
{
    return std::equal(a.pairs_.begin(), a.pairs_.end(), b.pairs_.begin(), b.pairs_.end(),
                      [](const TKorrekturwert& x, const TKorrekturwert& y) {
                          return x.Input == y.Input && x.Output == y.Output;
                      });
}

std::optional<TKorrekturwerte> ImportCorrectionText(std::string_view text)
{
    std::vector<TKorrekturwert> read;
    std::size_t lines = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Lines end at CR LF, LF or CR, as a string list loads them.
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        if (end < text.size())
            pos = text.substr(end, 2) == "\r\n" ? end + 2 : end + 1;
        else
            pos = end;
        if (++lines > static_cast<std::size_t>(TKorrekturwerte::MaxCount))
            return std::nullopt;
        const std::size_t semicolon = line.find(';');
        Extended input, output;
        if (semicolon == std::string_view::npos) {
            input = StrToValue("");
            output = StrToValue(AnsiString(line.substr(0, 1000)));
        } else {
            input = StrToValue(AnsiString(line.substr(0, semicolon)));
            output = StrToValue(AnsiString(line.substr(semicolon + 1, 1000)));
        }
        // A pair that is not a finite number cannot stand on the curve.
        if (Finite(input) && Finite(output))
            read.push_back({input, output});
    }
    // The list the lines added one by one would give, less the duplicates
    // the import removes: a long file in descending order costs no quadratic
    // time. Padding a list of one pair before removing duplicates and again
    // after gives what padding the full list does.
    TKorrekturwerte values;
    values.Clear();
    for (const TKorrekturwert& p : FirstOfEachRun(read))
        values.Add(p.Input, p.Output);
    Pad(values);
    for (Integer i = values.Count() - 1; i >= 1; --i)
        if (values[i].Input == values[i - 1].Input)
            values.Delete(i);
    Pad(values);
    return values;
}

std::optional<TKorrekturwerte> ImportCorrectionFile(const AnsiString& fileName, AnsiString& reason)
{
    const AnsiString tooLong = ByLanguage<AnsiString>("mehr als 100000 Zeilen", "more than 100000 lines",
                                                      "plus de 100000 lignes");
    // A text file of more pairs than a table holds is refused before it is
    // read whole; a line takes at least one byte.
    constexpr qint64 MaxBytes = 64LL * 1024 * 1024;
    TNamedFile file(fileName, MaxBytes);
    QByteArray bytes;
    if (file.Error() == EFBIG) {
        reason = tooLong;
        return std::nullopt;
    }
    if (!file.ReadAll(bytes)) {
        reason = QStringToAnsi(SystemReason(errno));
        return std::nullopt;
    }
    // A file saved as UTF-8 (as editors and spreadsheets here save it) holds
    // its minus signs, no-break spaces and other scripts' digits as UTF-8
    // bytes: read byte by byte, a minus sign before 5 would give 5 and 1234
    // grouped with a no-break space 1.
    std::optional<TKorrekturwerte> values = ImportCorrectionText(
        AnsiFromFileText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    if (!values)
        reason = tooLong;
    return values;
}
