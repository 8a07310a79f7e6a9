/*
 * Turns a query record into the bytes of a query file and back, and loads and saves such files on
 * disk. The bytes are a little-endian archive: a settings object with its fields in a fixed order,
 * then one object per category. Classes and objects are numbered as they appear, so that later
 * entries can refer back to them. Writer and reader go through the fields in the same order, so a
 * change to one has to be made in the other. Reading gives up at the first thing that does not fit
 * and yields no record.
 */
#include "hotitems/query_file.h"

#include "net/replacing_file.h"
#include "text/windows1252.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace bidmoor {

namespace {

// An archive object starts with a two-byte tag. 0xFFFF introduces a class by name, 0x7FFF says
// that a four-byte tag follows, another value with the top bit set refers to a class by number,
// and the rest are numbers of objects read before, with 0 for none.
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000;
constexpr std::size_t kMaxClassNameLength = 63;
// Far above any real query, and keeps a hostile file's references to one long name from growing
// the record without bound.
constexpr std::size_t kMaxCategoryText = 16u << 20;
// Far above the marketplace's category list; an empty name costs only a few bytes in the file but
// a whole string in the record, so the count is bounded on its own.
constexpr std::int32_t kMaxCategories = 100000;
constexpr qint64 kMaxFileSize = 64 << 20;

class ArchiveWriter {
public:
    void Word(std::uint16_t value) {
        bytes_.push_back(static_cast<char>(value & 0xFF));
        bytes_.push_back(static_cast<char>(value >> 8));
    }
    void Int(std::int32_t value) {
        const auto u = static_cast<std::uint32_t>(value);
        // Lowest byte first: 300 is written as 2C 01 00 00, and a negative value as its two's
        // complement.
        for (int shift = 0; shift < 32; shift += 8) {
            bytes_.push_back(static_cast<char>((u >> shift) & 0xFF));
        }
    }
    void Flag(bool value) { Int(value ? 1 : 0); }
    void Text(std::string_view text) {
        const std::size_t length = text.size();
        // Lengths up to 254 take one byte, and 300 becomes FF 2C 01. The two-byte form ends at
        // 65533, because the reader takes FF FE FF as the mark for two-byte characters and FF FF
        // FF as the start of a four-byte length.
        if (length < 0xFF) {
            bytes_.push_back(static_cast<char>(length));
        } else if (length < 0xFFFE) {
            bytes_.push_back(static_cast<char>(0xFF));
            Word(static_cast<std::uint16_t>(length));
        } else {
            bytes_.push_back(static_cast<char>(0xFF));
            Word(0xFFFF);
            Int(static_cast<std::int32_t>(static_cast<std::uint32_t>(length)));
        }
        bytes_.append(text);
    }
    // The fields of the first object follow the class name directly, without a tag of their own,
    // so this call uses up two archive numbers: one for the class and one for the object.
    void NewClass(std::uint16_t schema, std::string_view name) {
        Word(kNewClassTag);
        Word(schema);
        Word(static_cast<std::uint16_t>(name.size()));
        bytes_.append(name);
    }
    std::string Take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// Kept apart from the values because the file holds the choices of all three groups before the
// first group's values.
void WriteGroupChoices(ArchiveWriter& out, const QueryFileRecord::Group& group) {
    out.Flag(group.greaterChosen);
    out.Flag(group.lessChosen);
    out.Flag(group.rangeChosen);
}

void WriteGroupValues(ArchiveWriter& out, const QueryFileRecord::Group& group) {
    out.Int(group.greaterValue);
    out.Int(group.lessValue);
    out.Int(group.from);
    out.Int(group.to);
}

std::string FullPath(const std::string& path) {
    return QFile::encodeName(QFileInfo(QFile::decodeName(path.c_str())).absoluteFilePath())
        .toStdString();
}

} // namespace

// Reads the archive bytes; every read checks what is left before it takes anything.
class QueryFileReader {
public:
    explicit QueryFileReader(std::string_view bytes) : bytes_(bytes) {}

    std::optional<QueryFileRecord> Read() {
        QueryFileRecord settings;
        // The settings have to come first and as a new object: with null for `referenced`,
        // ReadObject refuses a reference.
        if (!ReadObject(Kind::Settings, nullptr) || !ReadSettings(settings)) {
            return std::nullopt;
        }
        return settings;
    }

private:
    enum class Kind { Settings, CategoryName };
    // The archive numbers every class and object it reads, from 1; 0 stands for no object.
    struct Item {
        bool isClass = false;
        Kind kind = Kind::Settings;
        std::string name; // a category object's name
    };

    // at_ never passes the end, since each read checks before it moves, so this subtraction cannot
    // wrap around.
    std::size_t Left() const { return bytes_.size() - at_; }

    bool Byte(std::uint8_t& value) {
        if (Left() < 1) {
            return false;
        }
        value = static_cast<std::uint8_t>(bytes_[at_++]);
        return true;
    }
    bool Word(std::uint16_t& value) {
        if (Left() < 2) {
            return false;
        }
        value = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes_[at_]) |
                                           static_cast<std::uint8_t>(bytes_[at_ + 1]) << 8);
        at_ += 2;
        return true;
    }
    bool DoubleWord(std::uint32_t& value) {
        std::uint16_t low = 0;
        std::uint16_t high = 0;
        if (Left() < 4 || !Word(low) || !Word(high)) {
            return false;
        }
        value = static_cast<std::uint32_t>(low) | static_cast<std::uint32_t>(high) << 16;
        return true;
    }
    bool Int(std::int32_t& value) {
        std::uint32_t u = 0;
        if (!DoubleWord(u)) {
            return false;
        }
        value = static_cast<std::int32_t>(u);
        return true;
    }
    bool Flag(bool& value) {
        std::int32_t v = 0;
        if (!Int(v)) {
            return false;
        }
        value = v != 0;
        return true;
    }

    // A length of one byte, or 0xFF and two bytes, or 0xFF, 0xFFFF and four bytes; 0xFF, 0xFFFE
    // in front of a length marks the two-byte character form.
    bool Length(std::uint32_t& length, bool& wide) {
        wide = false;
        std::uint8_t small = 0;
        if (!Byte(small)) {
            return false;
        }
        if (small < 0xFF) {
            length = small;
            return true;
        }
        std::uint16_t word = 0;
        if (!Word(word)) {
            return false;
        }
        if (word == 0xFFFE) {
            // A complete length follows the mark, starting again with the one-byte form: FF FE FF
            // 05 announces five two-byte characters.
            wide = true;
            if (!Byte(small)) {
                return false;
            }
            if (small < 0xFF) {
                length = small;
                return true;
            }
            if (!Word(word)) {
                return false;
            }
        }
        if (word < 0xFFFF) {
            length = word;
            return true;
        }
        return DoubleWord(length);
    }

    bool Text(std::string& text) {
        std::uint32_t length = 0;
        bool wide = false;
        if (!Length(length, wide)) {
            return false;
        }
        // A wide length counts two-byte units, so it is doubled. The comparison with what is left
        // comes before any memory is reserved, so a false length cannot claim more than the file
        // could fill.
        const std::size_t size = wide ? std::size_t{length} * 2 : std::size_t{length};
        if (size > Left()) {
            return false;
        }
        if (!wide) {
            text.assign(bytes_.substr(at_, size));
            at_ += size;
            return true;
        }
        text.clear();
        text.reserve(length);
        for (std::uint32_t i = 0; i < length; ++i) {
            std::uint16_t unit = 0;
            Word(unit);
            // A surrogate pair is one character, which Windows-1252 cannot write.
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && Left() >= 2) {
                // After Word(), at_ stands on the next unit, whose high byte is the second one. DC
                // to DF there makes it the low half of the pair, and it is skipped: D83D DE00 adds
                // one character to the result, not two.
                const auto next = static_cast<std::uint8_t>(bytes_[at_ + 1]);
                if (next >= 0xDC && next <= 0xDF) {
                    at_ += 2;
                    ++i;
                }
            }
            text.push_back(Utf16ToWindows1252(static_cast<char16_t>(unit)));
        }
        return true;
    }

    static std::optional<Kind> KnownClass(std::string_view name) {
        if (name == QueryFileRecord::kClassName) {
            return Kind::Settings;
        }
        if (name == QueryFileCategory::kClassName) {
            return Kind::CategoryName;
        }
        return std::nullopt;
    }

    // One object of the expected kind: a new object (after a new class or a class reference),
    // whose fields the caller then reads, or a reference to a category read before, whose name
    // goes to `referenced`.
    bool ReadObject(Kind expected, const std::string** referenced) {
        std::uint16_t tag = 0;
        if (!Word(tag)) {
            return false;
        }
        std::uint32_t objectTag = 0;
        if (tag == kBigObjectTag) {
            if (!DoubleWord(objectTag)) {
                return false;
            }
        } else {
            // Widens a two-byte tag to the four-byte layout by moving the class bit from 15 to 31:
            // 0x8003 becomes 0x80000003. 0xFFFF gets the top bit too, so it is not taken for an
            // object reference below.
            objectTag = static_cast<std::uint32_t>(tag & kClassTag) << 16 | (tag & ~kClassTag);
        }
        if ((objectTag & kBigClassTag) == 0) {
            // A reference to an object read before; 0 (no object) is no query content.
            if (objectTag == 0 || objectTag >= items_.size() || referenced == nullptr) {
                return false;
            }
            const Item& item = items_[objectTag];
            if (item.isClass || item.kind != expected) {
                return false;
            }
            *referenced = &item.name;
            return true;
        }
        Kind kind = Kind::Settings;
        if (tag == kNewClassTag) {
            std::uint16_t schema = 0; // any schema number: both classes are versionable
            std::uint16_t nameLength = 0;
            if (!Word(schema) || !Word(nameLength) || nameLength > kMaxClassNameLength ||
                nameLength > Left()) {
                return false;
            }
            const auto known = KnownClass(bytes_.substr(at_, nameLength));
            at_ += nameLength;
            if (!known) {
                return false;
            }
            kind = *known;
            // The class takes its number before its first object, which the push at the end of the
            // method adds. In a file from the writer above, 1 is the settings class, 2 the
            // settings, 3 the category class and 4 the first category.
            items_.push_back({true, kind, {}});
        } else {
            const std::uint32_t index = objectTag & ~kBigClassTag;
            if (index == 0 || index >= items_.size() || !items_[index].isClass) {
                return false;
            }
            kind = items_[index].kind;
        }
        if (kind != expected) {
            return false;
        }
        // A category's name is still empty here; ReadSettings fills it in through items_.back()
        // before another object can refer to it.
        items_.push_back({false, kind, {}});
        return true;
    }

    bool ReadGroupChoices(QueryFileRecord::Group& group) {
        return Flag(group.greaterChosen) && Flag(group.lessChosen) && Flag(group.rangeChosen);
    }
    bool ReadGroupValues(QueryFileRecord::Group& group) {
        return Int(group.greaterValue) && Int(group.lessValue) && Int(group.from) && Int(group.to);
    }

    bool ReadSettings(QueryFileRecord& s) {
        std::int32_t count = 0;
        // The || chain runs from left to right and stops at the first failure, so the order of
        // these calls is the order of the fields in the file. The filter flags come as bids, days,
        // price, but the groups as bids, price, days.
        if (!Int(count) || !Flag(s.bids_.filterOn) || !Flag(s.days_.filterOn) ||
            !Flag(s.price_.filterOn) || !Int(s.site_) || !Text(s.keywords_) ||
            !ReadGroupChoices(s.bids_) || !ReadGroupChoices(s.price_) ||
            !ReadGroupChoices(s.days_) || !ReadGroupValues(s.bids_) || !ReadGroupValues(s.price_) ||
            !ReadGroupValues(s.days_) || !Flag(s.ascending_) || !Flag(s.sortByPrice_) ||
            !Flag(s.sortByBids_) || !Flag(s.sortByItemTitle_) || !Flag(s.sortByDateEnded_) ||
            !Int(s.pageDepth_) || !Flag(s.typoHunter_)) {
            return false;
        }
        // Every category takes at least a two-byte tag: a count the rest cannot hold is refused
        // before anything is made for it.
        if (count < 0 || count > kMaxCategories || static_cast<std::size_t>(count) > Left() / 2) {
            return false;
        }
        std::size_t text = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::string* referenced = nullptr;
            if (!ReadObject(Kind::CategoryName, &referenced)) {
                return false;
            }
            std::string name;
            if (referenced != nullptr) {
                // Copied, not kept as a pointer: the next ReadObject may grow items_ and move the
                // names.
                name = *referenced;
            } else if (!Text(name) || name.empty()) {
                // No category has an empty name; a reference can only reach a name kept here.
                return false;
            } else {
                items_.back().name = name;
            }
            // Referenced names count in full: with a name of 1,048,576 bytes, sixteen entries just
            // reach the limit and the seventeenth is refused, even if each one after the first is
            // a two-byte reference.
            text += name.size();
            if (text > kMaxCategoryText) {
                return false;
            }
            s.categories_.push_back(std::move(name));
        }
        return true;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    // Slot 0 is a filler, so that an archive number is also the index here.
    std::vector<Item> items_{Item{}};
};

std::string WriteQueryFileBytes(const QueryFileRecord& settings) {
    ArchiveWriter out;
    out.NewClass(QueryFileRecord::kSchema, QueryFileRecord::kClassName);
    out.Int(static_cast<std::int32_t>(settings.categories().size()));
    out.Flag(settings.bids().filterOn);
    out.Flag(settings.days().filterOn);
    out.Flag(settings.price().filterOn);
    out.Int(settings.site());
    out.Text(settings.keywords());
    WriteGroupChoices(out, settings.bids());
    WriteGroupChoices(out, settings.price());
    WriteGroupChoices(out, settings.days());
    WriteGroupValues(out, settings.bids());
    WriteGroupValues(out, settings.price());
    WriteGroupValues(out, settings.days());
    out.Flag(settings.ascending());
    out.Flag(settings.sortByPrice());
    out.Flag(settings.sortByBids());
    out.Flag(settings.sortByItemTitle());
    out.Flag(settings.sortByDateEnded());
    out.Int(settings.pageDepth());
    out.Flag(settings.typoHunter());
    bool first = true;
    for (const std::string& name : settings.categories()) {
        if (first) {
            // The third item of the archive: after the settings class and the settings record.
            out.NewClass(QueryFileCategory::kSchema, QueryFileCategory::kClassName);
            first = false;
        } else {
            // Gives 0x8003. The writer refers back to the class only, never to an object, so a
            // name that occurs twice is written out twice.
            out.Word(kClassTag | 3);
        }
        out.Text(name);
    }
    return out.Take();
}

std::optional<QueryFileRecord> ReadQueryFileBytes(std::string_view bytes) {
    return QueryFileReader(bytes).Read();
}

std::optional<QueryFileRecord> LoadQueryFile(const std::string& path, QueryFileStatus& status) {
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly)) {
        status = {QueryFileStatus::Kind::CannotOpen, file.errorString().toStdString()};
        return std::nullopt;
    }
    const auto contentError = [&] {
        status = {QueryFileStatus::Kind::ContentError, kCannotLoadFile + FullPath(path)};
        return std::nullopt;
    };
    if (file.size() > kMaxFileSize) {
        return contentError();
    }
    // Asks for one byte more than allowed, so that a file that has grown since size() was called
    // still shows up as too large. A failed read can return an empty array, hence the check of
    // error().
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxFileSize) {
        return contentError();
    }
    auto settings = ReadQueryFileBytes(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!settings) {
        return contentError();
    }
    status = {};
    return settings;
}

QueryFileStatus SaveQueryFile(const std::string& path, const QueryFileRecord& settings) {
    // A symlink is followed: the file it names is the one replaced.
    std::string target = path;
    const QFileInfo info(QFile::decodeName(path.c_str()));
    if (info.isSymLink()) {
        target = QFile::encodeName(info.symLinkTarget()).toStdString();
    }
    ReplacingFile file;
    if (!file.Open(target)) {
        return {QueryFileStatus::Kind::CannotOpen, std::strerror(errno)};
    }
    // Commit() is reached only once Write() has succeeded. The message names the path the caller
    // gave, not the target of a symlink.
    if (!file.Write(WriteQueryFileBytes(settings)) || !file.Commit()) {
        return {QueryFileStatus::Kind::ContentError, kCannotSaveFile + FullPath(path)};
    }
    return {};
}

std::string WithQueryFileExtension(std::string path) {
    const auto slash = path.rfind('/');
    const std::string_view name =
        std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    // Only the part after the last slash counts: `a.b/query` gets the extension, while
    // `query.txt`, `query.` and a path that ends in a slash stay as they are. `name` is a view
    // into `path` and must not be used once `path` has been appended to.
    if (!name.empty() && name.find('.') == std::string_view::npos) {
        path += ".";
        path += kQueryFileExtension;
    }
    return path;
}

} // namespace bidmoor
