#include "store/table_records.h"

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

constexpr std::size_t kHeader = sizeof(uint32_t);
// Numbers remembered for repeats while packing: enough for the widest result rows, and on the
// stack.
constexpr std::size_t kRememberedNumbers = 48;

uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint64_t NumberBits(const TableValue& v) {
    return std::bit_cast<uint64_t>(v.Float());
}

std::size_t CodeBytes(std::size_t count) {
    return (count + 1) / 2;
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
    std::size_t bytes = kHeader + CodeBytes(count);
    {
        Remembered seen;
        for (std::size_t i = 0; i < count; ++i) {
            int repeat = -1;
            std::size_t width = 0;
            Classify(values[i], i, seen, repeat, width);
            bytes += width;
        }
    }
    auto packed = std::make_unique_for_overwrite<uint8_t[]>(bytes);
    uint8_t* out = packed.get();
    const uint32_t count32 = uint32_t(count);
    std::memcpy(out, &count32, sizeof count32);
    std::memset(out + kHeader, 0, CodeBytes(count));
    uint8_t* at = out + kHeader + CodeBytes(count);
    Remembered seen;
    for (std::size_t i = 0; i < count; ++i) {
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
    const std::size_t count = Load32(packed);
    const uint8_t* at = packed + kHeader + CodeBytes(count);
    for (std::size_t i = 0; i < count; ++i)
        at += Width(CodeAt(packed, i), at);
    return std::size_t(at - packed);
}

} // namespace

RowValues::RowValues(std::size_t count) {
    if (count > 0) {
        const std::size_t bytes = kHeader + CodeBytes(count);
        packed_ = std::make_unique<uint8_t[]>(bytes); // zero codes: nulls
        const uint32_t count32 = uint32_t(count);
        std::memcpy(packed_.get(), &count32, sizeof count32);
    }
}

RowValues::RowValues(const RowValues& other) {
    *this = other;
}

RowValues& RowValues::operator=(const RowValues& other) {
    if (this == &other)
        return *this;
    if (other.open_) {
        open_ = std::make_unique<std::vector<TableValue>>(*other.open_);
        packed_.reset();
    } else {
        open_.reset();
        const std::size_t bytes = PackedBytes(other.packed_.get());
        packed_.reset();
        if (bytes > 0) {
            packed_ = std::make_unique_for_overwrite<uint8_t[]>(bytes);
            std::memcpy(packed_.get(), other.packed_.get(), bytes);
        }
    }
    return *this;
}

RowValues::~RowValues() = default;

std::size_t RowValues::size() const {
    if (open_)
        return open_->size();
    return packed_ ? Load32(packed_.get()) : 0;
}

TableValue RowValues::operator[](std::size_t index) const {
    if (open_)
        return index < open_->size() ? (*open_)[index] : TableValue();
    const uint8_t* packed = packed_.get();
    const std::size_t count = packed ? Load32(packed) : 0;
    if (index >= count)
        return TableValue();
    const uint8_t* at = packed + kHeader + CodeBytes(count);
    for (std::size_t i = 0; i < index; ++i)
        at += Width(CodeAt(packed, i), at);
    const uint8_t code = CodeAt(packed, index);
    if (code == kRepeat)
        return (*this)[at[0]];
    return Decode(code, at);
}

std::vector<TableValue> RowValues::ToVector() const {
    if (open_)
        return *open_;
    std::vector<TableValue> values;
    const uint8_t* packed = packed_.get();
    if (!packed)
        return values;
    const std::size_t count = Load32(packed);
    values.reserve(count);
    const uint8_t* at = packed + kHeader + CodeBytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t code = CodeAt(packed, i);
        values.push_back(code == kRepeat ? values[at[0]] : Decode(code, at));
        at += Width(code, at);
    }
    return values;
}

void RowValues::Open() {
    if (!open_) {
        open_ = std::make_unique<std::vector<TableValue>>(ToVector());
        packed_.reset();
    }
}

void RowValues::Set(std::size_t index, TableValue value) {
    Open();
    open_->at(index) = std::move(value);
}

void RowValues::Assign(std::vector<TableValue> values) {
    open_ = std::make_unique<std::vector<TableValue>>(std::move(values));
    packed_.reset();
}

void RowValues::Pack() {
    if (open_) {
        packed_ = PackValues(*open_);
        open_.reset();
    }
}

std::size_t RowValues::HeapBytes() const {
    if (open_)
        return sizeof *open_ + open_->capacity() * sizeof(TableValue);
    return PackedBytes(packed_.get());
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
