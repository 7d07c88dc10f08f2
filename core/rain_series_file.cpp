#include "core/rain_series_file.h"

#include "core/date_format.h"

#include "core/text_utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace quelmo {

namespace {

// Every line is cut to this length after reading; the length also bounds the slot copy in
// SlotNumber.
constexpr std::size_t kMaxLineLength = 80;
constexpr std::size_t kStreamBufferBytes = 1 << 16;
// An M-layout header carries exactly this text in columns 6-13, as the converter writes it; any
// other header is read as L layout.
constexpr std::string_view kMSignature = " 0 0   0"; // columns 6-13 of line 1
constexpr int64_t kMillisecondsPerDayInt = 86400000;

// Messages of the gauge, shown as "CDSFehler" rows or in the editor.
constexpr const char* kFileWord = "Regendatei ";
constexpr const char* kCannotOpen = " kann nicht geöffnet werden";
constexpr const char* kLineWord = ", Zeile ";
constexpr const char* kHeaderMissing = ": Kopfzeile fehlt";
constexpr const char* kHeaderUnreadable = ": Kopfzeile nicht lesbar (";
constexpr const char* kSeriesEnds = "Regenreihe endet ";
constexpr const char* kSeriesBegins = "Regenreihe beginnt ";
constexpr const char* kSeriesEndsAlready = "Regenreihe endet bereits ";

// Columns first..last, 1-based and inclusive; shorter or empty where the line ends earlier.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
    // Example: Columns("abcdef", 2, 4) is "bcd", and Columns("abc", 2, 5) is "bc". A first column
    // past the end gives an empty view; first must be at least 1.
    if (first > line.size())
        return {};
    return line.substr(first - 1, std::min(last, line.size()) - first + 1);
}

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Blanks around the number and one leading '+' are allowed; a blank field fails, unlike in
// SlotNumber.
bool ParseInt(std::string_view field, int& value) {
    std::string_view s = TrimBlanks(field);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

bool IntAt(std::string_view line, std::size_t first, std::size_t last, int& value) {
    return ParseInt(Columns(line, first, last), value);
}

// A slot that is blank or not a number counts as no rain.
double SlotNumber(std::string_view field) {
    // A decimal comma is read as a point, so "1,5" gives 1.5; a value that fails to parse or is
    // not finite gives 0 instead of an error.
    std::string_view s = TrimBlanks(field);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return 0.0;
    char text[kMaxLineLength];
    const std::size_t n = std::min(s.size(), sizeof text);
    for (std::size_t i = 0; i < n; ++i)
        text[i] = s[i] == ',' ? '.' : s[i];
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text, text + n, value);
    if (ec != std::errc() || end != text + n || !std::isfinite(value))
        return 0.0;
    return value;
}

// Hour 24 (where allowed) is 00:00 of the following day.
bool ComposeTime(int year, int month, int day, int hour, int minute, int second, bool allowHour24,
                 DateTime& time) {
    // Example: 31 December at 24:00 becomes 1 January 00:00 of the next year, because the day is
    // added after the date is composed.
    if (!IsValidDate(year, month, day) || hour < 0 || hour > (allowHour24 ? 24 : 23) ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    const bool nextDay = hour == 24;
    time = ComposeDateTime(year, month, day, nextDay ? 0 : hour, minute, second);
    if (nextDay)
        time = AddMilliseconds(time, kMillisecondsPerDayInt);
    return true;
}

// L lines hold day, month, year and hour in columns 10-20 and always start on a full hour. M lines
// hold day, month, year, hour and minute in columns 6-17, with hour 24 allowed.
bool ParseLineTime(std::string_view line, char layout, DateTime& time) {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0;
    if (layout == 'L')
        return IntAt(line, 10, 11, day) && IntAt(line, 12, 13, month) &&
               IntAt(line, 14, 17, year) && IntAt(line, 19, 20, hour) &&
               ComposeTime(year, month, day, hour, 0, 0, false, time);
    return IntAt(line, 6, 7, day) && IntAt(line, 8, 9, month) && IntAt(line, 10, 13, year) &&
           IntAt(line, 14, 15, hour) && IntAt(line, 16, 17, minute) &&
           ComposeTime(year, month, day, hour, minute, 0, true, time);
}

bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t\x1a") == std::string_view::npos;
}

// Only the M layout has the marker: an 'E' in column 20.
bool IsEndMarker(std::string_view line, char layout) {
    return layout == 'M' && line.size() >= 20 && line[19] == 'E';
}

} // namespace

TRainSeriesFile::TRainSeriesFile() : streamBuffer_(kStreamBufferBytes) {
    current_.reserve(kMaxLineLength + 2);
    next_.reserve(kMaxLineLength + 2);
}

bool TRainSeriesFile::ReadHeader(const std::string& path, std::string& error) {
    // All state is reset before the open, so a failed call leaves no values or times of an earlier
    // file.
    Close();
    path_ = path;
    stationNumber_.clear();
    stationName_.clear();
    intervalMinutes_ = 0;
    seriesStart_ = seriesEnd_ = 0;
    layout_ = 'L';
    exponent_ = 0;
    lineTime_ = 0;
    values_.fill(0.0);
    badLineCount_ = 0;
    firstBadLineNumber_ = 0;
    lineNumber_ = 0;

    file_.clear();
    // The object's own buffer is installed before open, while the stream has not started reading.
    file_.rdbuf()->pubsetbuf(streamBuffer_.data(), std::streamsize(streamBuffer_.size()));
    file_.open(path, std::ios::binary);
    if (!file_) {
        error = kFileWord + path + kCannotOpen;
        return false;
    }
    if (!ParseHeader(error)) {
        Close();
        return false;
    }
    // This primes the lookahead: the first data line sits in next_, and ReadNextLine takes it from
    // there.
    FetchNextLine();
    return true;
}

bool TRainSeriesFile::ParseHeader(std::string& error) {
    std::string& line = current_;
    // missing names the line that could not be read, one past the last line read; unreadable names
    // the line just read.
    const auto missing = [&] {
        error = kFileWord + path_ + kLineWord + std::to_string(lineNumber_ + 1) + kHeaderMissing;
        return false;
    };
    const auto unreadable = [&](const char* what) {
        error = kFileWord + path_ + kLineWord + std::to_string(lineNumber_) + kHeaderUnreadable +
                what + ")";
        return false;
    };

    if (!ReadRawLine(line))
        return missing();
    layout_ = Columns(line, 6, 13) == kMSignature ? 'M' : 'L';
    stationNumber_ = Trim(Columns(line, 1, 5));

    if (layout_ == 'L') {
        if (!IntAt(line, 6, 8, intervalMinutes_) || intervalMinutes_ <= 0)
            return unreadable("Intervallbreite");
        stationName_ = Trim(Columns(line, 9, 78));
        if (!ReadRawLine(line))
            return missing();
        int d = 0, m = 0, y = 0;
        if (!IntAt(line, 21, 22, d) || !IntAt(line, 23, 25, m) || !IntAt(line, 26, 30, y) ||
            !ComposeTime(y, m, d, 0, 0, 0, false, seriesStart_))
            return unreadable("Anfangsdatum");
        if (!IntAt(line, 31, 32, d) || !IntAt(line, 33, 35, m) || !IntAt(line, 36, 40, y) ||
            !ComposeTime(y, m, d, 0, 0, 0, false, seriesEnd_))
            return unreadable("Enddatum");
        if (!ReadRawLine(line))
            return missing();
        slotDivisor_ = 1000.0;
        return true;
    }

    stationName_ = std::string(Columns(line, 21, 50));
    if (!ReadRawLine(line))
        return missing();
    if (!IntAt(line, 21, 25, intervalMinutes_) || intervalMinutes_ <= 0)
        return unreadable("Intervallbreite");
    if (!IntAt(line, 26, 30, exponent_))
        return unreadable("Exponent");
    const auto dateAt = [&](std::size_t col, DateTime& time) {
        int d = 0, m = 0, y = 0, h = 0, n = 0, s = 0;
        return IntAt(line, col, col + 1, d) && IntAt(line, col + 2, col + 3, m) &&
               IntAt(line, col + 4, col + 7, y) && IntAt(line, col + 8, col + 9, h) &&
               IntAt(line, col + 10, col + 11, n) && IntAt(line, col + 12, col + 13, s) &&
               ComposeTime(y, m, d, h, n, s, true, time);
    };
    if (!dateAt(31, seriesStart_))
        return unreadable("Anfangsdatum");
    if (!dateAt(45, seriesEnd_))
        return unreadable("Enddatum");
    int furtherLines = 0;
    if (!IntAt(line, 59, 63, furtherLines) || furtherLines < 0)
        return unreadable("Anzahl Kopfzeilen");
    for (int i = 0; i < furtherLines; ++i)
        if (!ReadRawLine(line))
            return missing();
    // Exponent -3 means slots in 1/1000; any other exponent is read as 1/100.
    slotDivisor_ = exponent_ == -3 ? 1000.0 : 100.0;
    return true;
}

// A trailing carriage return is stripped, so CRLF files read like LF files; every physical line is
// counted for error messages.
bool TRainSeriesFile::ReadRawLine(std::string& line) {
    if (!std::getline(file_, line))
        return false;
    ++lineNumber_;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > kMaxLineLength)
        line.resize(kMaxLineLength);
    return true;
}

// Blank lines and lines with an unreadable date are passed over; an end marker is the last line.
void TRainSeriesFile::FetchNextLine() {
    hasNext_ = false;
    while (file_.is_open() && ReadRawLine(next_)) {
        if (IsBlankLine(next_))
            continue;
        // The marker test comes before the time parse, so the file closes at the marker even when
        // its time is unreadable; a marker with a readable time still becomes the lookahead.
        const bool endMarker = IsEndMarker(next_, layout_);
        if (ParseLineTime(next_, layout_, nextTime_)) {
            hasNext_ = true;
        } else {
            // Bad lines are only counted, and the first one's number is kept; they never stop the
            // read.
            ++badLineCount_;
            if (firstBadLineNumber_ == 0)
                firstBadLineNumber_ = lineNumber_;
        }
        if (endMarker)
            file_.close();
        if (hasNext_ || endMarker)
            return;
    }
}

void TRainSeriesFile::ReadNextLine(DateTime runTime, DateTime balanceEnd, DateTime firstInterval) {
    // lineTime_ is left unchanged here, so the gauge keeps comparing against the last line read.
    if (runTime >= balanceEnd || !hasNext_) {
        values_.fill(0.0);
        return;
    }
    DateTime timeRead = 0;
    // Lines whose time is not after the current line time are passed over: with lineTime_ at
    // 10:00, lookahead lines at 09:00 and 11:00 leave 11:00 as the new line.
    while (hasNext_) {
        std::swap(current_, next_);
        timeRead = nextTime_;
        FetchNextLine();
        if (timeRead > lineTime_)
            break;
    }
    lineTime_ = timeRead;
    // The last line read, whether an end marker or the file's final line, gives zeros; lines
    // before firstInterval are read but not loaded.
    if (lineTime_ >= balanceEnd || !hasNext_)
        values_.fill(0.0);
    else if (lineTime_ >= firstInterval)
        LoadValues(current_);
}

void TRainSeriesFile::LoadValues(std::string_view line) {
    // Slot i occupies columns 21+5i to 25+5i, so slot 0 is 21-25 and slot 1 is 26-30; a raw 1500
    // with divisor 1000 gives 1.5 mm.
    for (std::size_t i = 0; i < kSlots; ++i) {
        const std::size_t first = 5 * i + 21;
        values_[i] = SlotNumber(Columns(line, first, first + 4)) / slotDivisor_;
    }
}

bool TRainSeriesFile::OpenForRun(const std::string& path, DateTime balanceStart,
                                 DateTime balanceEnd, DateTime firstInterval,
                                 std::vector<std::string>& warnings, std::string& error) {
    if (!ReadHeader(path, error))
        return false;
    // DateTime counts days here, as the gauge's factor of 1440 to minutes shows, so the + 1
    // accepts a series whose end date lies up to a day before balanceEnd.
    if (seriesEnd_ + 1 < balanceEnd || seriesEnd_ < balanceStart)
        warnings.push_back(kSeriesEnds + DateTimeToStr(seriesEnd_));
    if (seriesStart_ > balanceStart)
        warnings.push_back(kSeriesBegins + DateTimeToStr(seriesStart_));

    // Reads the first data line with firstInterval as the run time; the loop below then skips
    // forward to firstInterval.
    ReadNextLine(firstInterval, balanceEnd, firstInterval);
    // A first line beyond the balance end is reported and left in place, and the skip loop is not
    // entered.
    if (lineTime_ > balanceEnd) {
        warnings.push_back(kSeriesBegins + DateTimeToStr(lineTime_));
        return true;
    }
    // Reading stands still once the run time has reached the balance end.
    while (lineTime_ + kTimeTolerance < firstInterval && firstInterval < balanceEnd) {
        // When AtEnd() holds, the skip stops with a warning naming the last line time reached.
        if (AtEnd()) {
            warnings.push_back(kSeriesEndsAlready + DateTimeToStr(lineTime_));
            break;
        }
        ReadNextLine(firstInterval, balanceEnd, firstInterval);
    }
    return true;
}

void TRainSeriesFile::Close() {
    if (file_.is_open())
        file_.close();
    // With hasNext_ false, every later ReadNextLine zeroes the values.
    hasNext_ = false;
}

std::string TRainSeriesFile::HeaderText() const {
    // Gives the header as shown in the editor: five labelled lines, the last one without a
    // newline.
    return "Nummer des Regenschreibers: " + stationNumber_ + "\n" +
           "Name des Regenschreibers:   " + stationName_ + "\n" +
           "Intervallbreite:            " + std::to_string(intervalMinutes_) + " min\n" +
           "Anfangsdatum:               " + DateTimeToStr(seriesStart_) + "\n" +
           "Enddatum:                   " + DateTimeToStr(seriesEnd_);
}

} // namespace quelmo
