#include "store/table_records.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace quelmo {

namespace {

std::atomic<uint64_t> lastSerial{0};

// What a field's four bits say about its value.
enum Code : uint8_t {
    kNull,
    kZero,      // the number +0
    kNumber,    // eight bytes
    kInteger,   // four bytes
    kFalse,
    kTrue,
    kShortText, // a length byte, then the bytes
    kText,      // four length bytes, then the bytes
    kRepeat     // the number of an earlier field: its position in a byte
};

// Field count, then the count of fields up to the last that is not null: trailing nulls take
// no code.
constexpr std::size_t kHeader = 2 * sizeof(uint16_t);
// Numbers remembered for repeats while packing: enough for the widest result rows, and on the
// stack.
constexpr std::size_t kRememberedNumbers = 48;

uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::size_t FieldCount(const uint8_t* packed) {
    return packed ? Load16(packed) : 0;
}

std::size_t CodedCount(const uint8_t* packed) {
    return packed ? Load16(packed + sizeof(uint16_t)) : 0;
}

uint64_t NumberBits(const TableValue& v) {
    return std::bit_cast<uint64_t>(v.Float());
}

std::size_t CodeBytes(std::size_t coded) {
    return (coded + 1) / 2;
}

uint8_t CodeAt(const uint8_t* packed, std::size_t index) {
    const uint8_t pair = packed[kHeader + index / 2];
    return index % 2 == 0 ? uint8_t(pair & 0x0F) : uint8_t(pair >> 4);
}

std::size_t Width(uint8_t code, const uint8_t* at) {
    switch (code) {
    case kNumber:
        return 8;
    case kInteger:
        return 4;
    case kShortText:
        return 1 + std::size_t(at[0]);
    case kText:
        return 4 + std::size_t(Load32(at));
    case kRepeat:
        return 1;
    default:
        return 0;
    }
}

TableValue Decode(uint8_t code, const uint8_t* at) {
    switch (code) {
    case kZero:
        return TableValue(0.0);
    case kNumber: {
        uint64_t bits;
        std::memcpy(&bits, at, sizeof bits);
        return TableValue(std::bit_cast<double>(bits));
    }
    case kInteger:
        return TableValue(int32_t(Load32(at)));
    case kFalse:
        return TableValue(false);
    case kTrue:
        return TableValue(true);
    case kShortText:
        return TableValue(std::string_view(reinterpret_cast<const char*>(at + 1), at[0]));
    case kText:
        return TableValue(std::string_view(reinterpret_cast<const char*>(at + 4), Load32(at)));
    default:
        return TableValue();
    }
}

// The numbers packed so far with their field positions, to find repeats.
class Remembered {
public:
    // The position of an earlier field holding these bits, or -1 (and remembers this one).
    int Find(uint64_t bits, std::size_t index) {
        for (std::size_t k = 0; k < count_; ++k)
            if (bits_[k] == bits)
                return positions_[k];
        if (count_ < kRememberedNumbers && index <= 0xFF) {
            bits_[count_] = bits;
            positions_[count_] = uint8_t(index);
            ++count_;
        }
        return -1;
    }

private:
    uint64_t bits_[kRememberedNumbers];
    uint8_t positions_[kRememberedNumbers];
    std::size_t count_ = 0;
};

// Code and payload width of one value; repeat holds the earlier position for kRepeat.
uint8_t Classify(const TableValue& v, std::size_t index, Remembered& seen, int& repeat,
                 std::size_t& width) {
    width = 0;
    if (v.IsNull())
        return kNull;
    if (v.IsInteger()) {
        width = 4;
        return kInteger;
    }
    if (v.IsBoolean())
        return v.Boolean() ? kTrue : kFalse;
    if (v.IsString()) {
        const std::size_t length = v.String().size();
        if (length <= 0xFF) {
            width = 1 + length;
            return kShortText;
        }
        width = 4 + length;
        return kText;
    }
    const uint64_t bits = NumberBits(v);
    if (bits == 0)
        return kZero;
    repeat = seen.Find(bits, index);
    if (repeat >= 0) {
        width = 1;
        return kRepeat;
    }
    width = 8;
    return kNumber;
}

std::unique_ptr<uint8_t[]> PackValues(const std::vector<TableValue>& values) {
    const std::size_t count = values.size();
    if (count == 0)
        return nullptr;
    if (count > 0xFFFF)
        throw std::length_error("too many fields for a row");
    std::size_t coded = count;
    while (coded > 0 && values[coded - 1].IsNull())
        --coded;
    std::size_t bytes = kHeader + CodeBytes(coded);
    {
        Remembered seen;
        for (std::size_t i = 0; i < coded; ++i) {
            int repeat = -1;
            std::size_t width = 0;
            Classify(values[i], i, seen, repeat, width);
            bytes += width;
        }
    }
    auto packed = std::make_unique_for_overwrite<uint8_t[]>(bytes);
    uint8_t* out = packed.get();
    const uint16_t counts[2] = {uint16_t(count), uint16_t(coded)};
    std::memcpy(out, counts, sizeof counts);
    std::memset(out + kHeader, 0, CodeBytes(coded));
    uint8_t* at = out + kHeader + CodeBytes(coded);
    Remembered seen;
    for (std::size_t i = 0; i < coded; ++i) {
        const TableValue& v = values[i];
        int repeat = -1;
        std::size_t width = 0;
        const uint8_t code = Classify(v, i, seen, repeat, width);
        out[kHeader + i / 2] |= uint8_t(i % 2 == 0 ? code : code << 4);
        switch (code) {
        case kNumber: {
            const uint64_t bits = NumberBits(v);
            std::memcpy(at, &bits, sizeof bits);
            break;
        }
        case kInteger: {
            const uint32_t n = uint32_t(v.Integer());
            std::memcpy(at, &n, sizeof n);
            break;
        }
        case kShortText:
            at[0] = uint8_t(v.String().size());
            std::memcpy(at + 1, v.String().data(), v.String().size());
            break;
        case kText: {
            const uint32_t length = uint32_t(v.String().size());
            std::memcpy(at, &length, sizeof length);
            std::memcpy(at + 4, v.String().data(), length);
            break;
        }
        case kRepeat:
            at[0] = uint8_t(repeat);
            break;
        default:
            break;
        }
        at += width;
    }
    return packed;
}

std::size_t PackedBytes(const uint8_t* packed) {
    if (!packed)
        return 0;
    const std::size_t coded = CodedCount(packed);
    const uint8_t* at = packed + kHeader + CodeBytes(coded);
    for (std::size_t i = 0; i < coded; ++i)
        at += Width(CodeAt(packed, i), at);
    return std::size_t(at - packed);
}

std::unique_ptr<uint8_t[]> CopyPacked(const uint8_t* packed) {
    const std::size_t bytes = PackedBytes(packed);
    if (bytes == 0)
        return nullptr;
    auto copy = std::make_unique_for_overwrite<uint8_t[]>(bytes);
    std::memcpy(copy.get(), packed, bytes);
    return copy;
}

} // namespace

RowValues::RowValues(std::size_t count) {
    if (count > 0xFFFF)
        throw std::length_error("too many fields for a row");
    if (count > 0)
        bits_ = std::uintptr_t(count) << kNullsShift | kNullsBit;
}

RowValues::RowValues(const RowValues& other) {
    *this = other;
}

RowValues& RowValues::operator=(const RowValues& other) {
    if (this == &other)
        return *this;
    if (const auto* values = other.OpenValues()) {
        TakeOpen(std::make_unique<std::vector<TableValue>>(*values));
    } else if (other.NullCount() > 0) {
        Release();
        bits_ = other.bits_;
    } else {
        TakePacked(CopyPacked(other.PackedData()));
    }
    return *this;
}

RowValues& RowValues::operator=(RowValues&& other) noexcept {
    if (this != &other) {
        Release();
        bits_ = other.bits_;
        other.bits_ = 0;
    }
    return *this;
}

void RowValues::Release() noexcept {
    if (auto* values = OpenValues())
        delete values;
    else
        delete[] PackedData();
    bits_ = 0;
}

void RowValues::TakePacked(std::unique_ptr<uint8_t[]> packed) {
    Release();
    bits_ = reinterpret_cast<std::uintptr_t>(packed.release());
}

void RowValues::TakeOpen(std::unique_ptr<std::vector<TableValue>> values) {
    Release();
    bits_ = reinterpret_cast<std::uintptr_t>(values.release()) | kOpenBit;
}

std::size_t RowValues::size() const {
    if (const auto* values = OpenValues())
        return values->size();
    if (const std::size_t nulls = NullCount())
        return nulls;
    return FieldCount(PackedData());
}

TableValue RowValues::operator[](std::size_t index) const {
    if (const auto* values = OpenValues())
        return index < values->size() ? (*values)[index] : TableValue();
    const uint8_t* packed = PackedData();
    const std::size_t coded = CodedCount(packed);
    if (index >= coded)
        return TableValue();
    const uint8_t* at = packed + kHeader + CodeBytes(coded);
    for (std::size_t i = 0; i < index; ++i)
        at += Width(CodeAt(packed, i), at);
    const uint8_t code = CodeAt(packed, index);
    if (code == kRepeat)
        return (*this)[at[0]];
    return Decode(code, at);
}

std::vector<TableValue> RowValues::ToVector() const {
    if (const auto* open = OpenValues())
        return *open;
    std::vector<TableValue> values;
    const uint8_t* packed = PackedData();
    if (!packed) {
        values.resize(NullCount());
        return values;
    }
    const std::size_t coded = CodedCount(packed);
    values.reserve(FieldCount(packed));
    const uint8_t* at = packed + kHeader + CodeBytes(coded);
    for (std::size_t i = 0; i < coded; ++i) {
        const uint8_t code = CodeAt(packed, i);
        values.push_back(code == kRepeat ? values[at[0]] : Decode(code, at));
        at += Width(code, at);
    }
    values.resize(FieldCount(packed));
    return values;
}

void RowValues::Open() {
    if (Packed())
        TakeOpen(std::make_unique<std::vector<TableValue>>(ToVector()));
}

void RowValues::Set(std::size_t index, TableValue value) {
    Open();
    OpenValues()->at(index) = std::move(value);
}

void RowValues::Assign(std::vector<TableValue> values) {
    TakeOpen(std::make_unique<std::vector<TableValue>>(std::move(values)));
}

void RowValues::Pack() {
    if (const auto* values = OpenValues())
        PackFrom(*values);
}

void RowValues::PackFrom(const std::vector<TableValue>& values) {
    const std::size_t count = values.size();
    if (count > 0 && count <= 0xFFFF &&
        std::all_of(values.begin(), values.end(), [](const TableValue& v) { return v.IsNull(); })) {
        Release();
        bits_ = std::uintptr_t(count) << kNullsShift | kNullsBit;
        return;
    }
    TakePacked(PackValues(values));
}

std::size_t RowValues::HeapBytes() const {
    if (const auto* values = OpenValues())
        return sizeof *values + values->capacity() * sizeof(TableValue);
    return PackedBytes(PackedData());
}

std::unique_ptr<RecordList>& NestedSlots::at(std::size_t slot) {
    if (!slots_)
        throw std::out_of_range("no nested slot");
    return slots_->at(slot);
}

void NestedSlots::resize(std::size_t count) {
    if (count == 0)
        slots_.reset();
    else if (!slots_)
        slots_ = std::make_unique<std::vector<std::unique_ptr<RecordList>>>(count);
    else
        slots_->resize(count);
}

std::unique_ptr<TableRecord> NewRecord(const TableSchema& schema) {
    auto record = std::make_unique<TableRecord>();
    record->serial = ++lastSerial;
    record->values = RowValues(size_t(schema.FieldCount()));
    record->children.resize(size_t(schema.NestedCount()));
    return record;
}

RecordList& ChildRows(TableRecord& record, int slot) {
    auto& child = record.children.at(size_t(slot));
    if (!child)
        child = std::make_unique<RecordList>();
    return *child;
}

} // namespace quelmo
