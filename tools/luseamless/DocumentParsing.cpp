/*
 * Reads a playlist file into a TinyXML document and hands back its root element, or reports one
 * refusal and stops at the first step that fails. ParseDocument takes the file from disk to a
 * parsed tree, checking size and structure before the parser sees the text; ParsePlaylistDocument
 * then checks the root. The returned element belongs to the caller's xml, which must outlive it.
 */
#include "DocumentParsing.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ParserLimits.h"
#include "ScalableAudioDocument.h"

namespace {

constexpr const char* kRoot = "QuorScalableAudio";

// Lets unique_ptr close the file on every return path of ParseDocument.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Fits a parser message into the end of a sentence: only the first letter is lowered and trailing
// full stops go, so "Error reading Attributes." becomes "error reading Attributes".
std::string Lowercased(const char* text) {
    std::string s = text;
    if (!s.empty()) {
        s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    }
    while (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    return s;
}

// The loader's steps: size, whole text, parser limits, then the parse.
bool ParseDocument(const std::string& path, TiXmlDocument& xml, Findings& findings) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (file == nullptr) {
        findings.Refusal(path, std::string("cannot be read: ") + std::strerror(errno));
        return false;
    }
    // Stays -1 when seeking fails, and ftell gives -1 on failure too, so one check covers both.
    long size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        size = std::ftell(file.get());
        std::fseek(file.get(), 0, SEEK_SET);
    }
    if (size < 0) {
        findings.Refusal(path, "cannot be read: its size is unknown");
        return false;
    }
    // Checked before the text is allocated, so an oversized file costs no memory.
    if (size > MaxDocumentSize) {
        findings.Refusal(path, "is " + std::to_string(size) + " bytes, larger than the " +
                                   std::to_string(MaxDocumentSize) +
                                   " bytes (3 MiB) a playlist may have");
        return false;
    }
    if (size == 0) {
        findings.Refusal(path, "is empty");
        return false;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    if (std::fread(text.data(), 1, text.size(), file.get()) != text.size()) {
        findings.Refusal(path, "cannot be read to its end");
        return false;
    }
    // The loader measures what the parser would face before it parses, and so does this.
    const XmlExtent extent = MeasureXmlExtent(text.c_str());
    if (!WithinParserLimits(extent)) {
        // Nesting is tested first, so a document over both limits is reported for its depth only.
        findings.Refusal(
            path, extent.nesting > kMaxElementNesting
                      ? "nests elements more than " + std::to_string(kMaxElementNesting) + " deep"
                      : "gives an element more than " + std::to_string(kMaxAttributesPerElement) +
                            " attributes");
        return false;
    }
    xml.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (xml.Error()) {
        std::string where = path;
        // TinyXML counts rows from 1, so a row of 0 means that the error has no position.
        if (xml.ErrorRow() > 0) {
            where += ":" + std::to_string(xml.ErrorRow()) + ":" + std::to_string(xml.ErrorCol());
        }
        findings.Refusal(where, "is not well-formed XML: " + Lowercased(xml.ErrorDesc()));
        return false;
    }
    return true;
}

}  // namespace

const TiXmlElement* ParsePlaylistDocument(const std::string& path, TiXmlDocument& xml,
                                          Findings& findings) {
    if (!ParseDocument(path, xml, findings)) {
        return nullptr;
    }
    const TiXmlElement* root = xml.FirstChildElement();
    if (root == nullptr) {
        findings.Refusal(path, std::string("holds no element; its root must be <") + kRoot + ">");
        return nullptr;
    }
    if (std::strcmp(root->Value(), kRoot) != 0) {
        // The comparison above is exact; this one only adds a hint for a name such as
        // quorscalableaudio.
        const bool otherCase = strcasecmp(root->Value(), kRoot) == 0;
        findings.Refusal(
            path + ":" + std::to_string(root->Row()) + ":" + std::to_string(root->Column()),
            std::string("the root element is <") + root->Value() + ">; it must be <" + kRoot + ">" +
                (otherCase ? " (names are case-sensitive)" : ""));
        return nullptr;
    }
    return root;
}
