#include "XmlDocument.h"

#include "FormatError.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace kestrowan {

namespace {

// Expat refuses entity expansion beyond these (its default amplification of
// 100 from 8 MiB on would let a 32 MB file expand to gigabytes).
constexpr float maxEntityAmplification = 10.0f;
constexpr unsigned long long entityAmplificationThreshold = 1024 * 1024;

constexpr std::size_t chunkSize = 1024 * 1024;

std::string positionText(unsigned long long line, unsigned long long column)
{
    return "в строке " + std::to_string(line) + ", столбце " + std::to_string(column);
}

// Checks the whole text as strict UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF, no cut sequences) and reports the first fault with
// its line and column, counted as the XML parser counts them.
void checkUtf8(const unsigned char *data, std::size_t size)
{
    std::size_t i = 0;
    while (i < size) {
        // Plain ASCII eight bytes at a time.
        if (size - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, data + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char b = data[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        }
        bool valid = length != 0 && size - i >= length;
        if (valid) {
            valid = data[i + 1] >= low && data[i + 1] <= high;
            for (std::size_t k = 2; valid && k < length; ++k)
                valid = (data[i + k] & 0xC0) == 0x80;
        }
        if (!valid) {
            unsigned long long line = 1, column = 1;
            for (std::size_t k = 0; k < i; ++k) {
                const unsigned char c = data[k];
                if (c == '\n' || (c == '\r' && !(k + 1 < i && data[k + 1] == '\n'))) {
                    ++line;
                    column = 1;
                } else if (c == '\r') {
                    // the \n that follows ends the line
                } else if ((c & 0xC0) != 0x80) {
                    ++column;
                }
            }
            char byteText[8];
            std::snprintf(byteText, sizeof byteText, "0x%02X", b);
            throw FormatError("Ошибка кодировки UTF-8 " + positionText(line, column)
                              + ": недопустимая последовательность байтов (" + byteText + ").");
        }
        i += length;
    }
}

std::string xmlErrorText(XML_Error code)
{
    switch (code) {
    case XML_ERROR_SYNTAX: return "синтаксическая ошибка";
    case XML_ERROR_NO_ELEMENTS: return "документ оборвался: корневой элемент отсутствует или не закрыт";
    case XML_ERROR_INVALID_TOKEN: return "недопустимый символ или нарушена разметка";
    case XML_ERROR_UNCLOSED_TOKEN: return "документ оборвался внутри разметки";
    case XML_ERROR_PARTIAL_CHAR: return "документ оборвался посреди символа";
    case XML_ERROR_TAG_MISMATCH: return "закрывающий тег не соответствует открывающему";
    case XML_ERROR_DUPLICATE_ATTRIBUTE: return "атрибут указан дважды";
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT: return "после корневого элемента есть лишнее содержимое";
    case XML_ERROR_PARAM_ENTITY_REF: return "недопустимая ссылка на параметрическую сущность";
    case XML_ERROR_UNDEFINED_ENTITY: return "ссылка на неопределённую сущность";
    case XML_ERROR_RECURSIVE_ENTITY_REF: return "сущность ссылается сама на себя";
    case XML_ERROR_ASYNC_ENTITY: return "сущность нарушает вложенность элементов";
    case XML_ERROR_BAD_CHAR_REF: return "ссылка на недопустимый символ";
    case XML_ERROR_BINARY_ENTITY_REF: return "ссылка на двоичную сущность";
    case XML_ERROR_ATTRIBUTE_EXTERNAL_ENTITY_REF: return "ссылка на внешнюю сущность в значении атрибута";
    case XML_ERROR_MISPLACED_XML_PI: return "объявление XML стоит не в начале документа";
    case XML_ERROR_UNKNOWN_ENCODING: return "неизвестная кодировка";
    case XML_ERROR_INCORRECT_ENCODING: return "кодировка не соответствует содержимому";
    case XML_ERROR_UNCLOSED_CDATA_SECTION: return "секция CDATA не закрыта";
    case XML_ERROR_EXTERNAL_ENTITY_HANDLING: return "ошибка во внешней сущности";
    case XML_ERROR_NOT_STANDALONE: return "документ требует внешних объявлений";
    case XML_ERROR_ENTITY_DECLARED_IN_PE: return "сущность объявлена внутри параметрической сущности";
    case XML_ERROR_INCOMPLETE_PE: return "параметрическая сущность не завершена";
    case XML_ERROR_XML_DECL: return "ошибка в объявлении XML";
    case XML_ERROR_TEXT_DECL: return "ошибка в текстовом объявлении";
    case XML_ERROR_PUBLICID: return "недопустимый символ в публичном идентификаторе";
    case XML_ERROR_AMPLIFICATION_LIMIT_BREACH: return "сущности раскрываются в слишком большой объём текста";
    default: return "документ не является корректным XML (код " + std::to_string(static_cast<int>(code)) + ")";
    }
}

} // namespace

XmlParser openXmlDocument(std::span<const std::byte> bytes)
{
    checkUtf8(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    // The bytes are UTF-8 whatever the XML declaration says.
    XmlParser owner(XML_ParserCreate("UTF-8"));
    if (!owner)
        throw std::bad_alloc();
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(owner.get(), maxEntityAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(owner.get(), entityAmplificationThreshold);
    return owner;
}

bool feedXml(XML_Parser parser, std::span<const std::byte> bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    // In pieces: expat copies its input into a buffer of its own, and one
    // 32 MB copy would cost more than the parse itself on a fresh allocation.
    // Expat parses a token again from its start whenever more of it arrives,
    // so while one huge token (a megabyte-long attribute) is pending the
    // pieces double, keeping the work linear.
    std::size_t offset = 0;
    std::size_t piece = chunkSize;
    bool ok = true;
    do {
        const std::size_t length = std::min(piece, bytes.size() - offset);
        const bool last = offset + length == bytes.size();
        ok = XML_Parse(parser, reinterpret_cast<const char *>(data + offset), static_cast<int>(length),
                       last ? XML_TRUE : XML_FALSE)
            == XML_STATUS_OK;
        offset += length;
        const XML_Index parsed = XML_GetCurrentByteIndex(parser);
        if (parsed >= 0 && offset - static_cast<std::size_t>(parsed) > piece / 2)
            piece *= 2;
    } while (ok && offset < bytes.size());
    return ok;
}

void throwXmlError(XML_Parser parser, bool tooDeep)
{
    const std::string where = positionText(XML_GetCurrentLineNumber(parser),
                                           XML_GetCurrentColumnNumber(parser) + 1);
    // Memory running out is no fault of the document.
    if (XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY)
        throw std::bad_alloc();
    if (tooDeep)
        throw FormatError("Ошибка XML " + where + ": элементы вложены глубже " + std::to_string(maxXmlDepth)
                          + " уровней.");
    throw FormatError("Ошибка XML " + where + ": " + xmlErrorText(XML_GetErrorCode(parser)) + ".");
}

std::string_view xmlLocalName(const XML_Char *name)
{
    std::string_view full(name);
    const std::size_t colon = full.find(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

} // namespace kestrowan
