// TPrefs: reading the older XML form of the store. The file is rewritten in the chunk form as
// soon as it has been read.
//
// Without a key text the document is the store: "install" elements (attribute "qminstallkey")
// whose child elements are the value sets in order, each attribute one key and text value.
// With a key text the document holds "data1" (the Base64 of the enciphered store document) and
// "data2" (a checksum of the deciphered text in decimal).
#include <cstdlib>
#include <vector>

#include "foundation/debug.h"
#include "files/prefsdata.h"
#include "files/xmlnode.h"

namespace {
// The elements named name among the node's children and grandchildren, in document order.
void findElements(TXmlNode* node, char const* name, int depth, std::vector<TXmlNode*>* out) {
    node->ResetChildren();
    str childName;
    TXmlNode* child = nullptr;
    while (node->GetNextChild(&childName, &child)) {
        if (childName == name)
            out->push_back(child);
        else if (depth > 1)
            findElements(child, name, depth - 1, out);
    }
}

TXmlNode* findElement(TXmlNode* root, char const* name) {
    std::vector<TXmlNode*> found;
    findElements(root, name, 2, &found);
    return found.empty() ? nullptr : found.front();
}

// Each byte, widened with its sign, is shifted by 8 times its position modulo 4; all are XORed.
uint32_t legacyChecksum(str const& text) {
    uint32_t sum = 0;
    for (unsigned int i = 0; i < text.length(); ++i)
        sum ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[i])))
               << (8 * (i % 4));
    return sum;
}

bool checksumMatches(str const& text, str const& written) {
    char* end = nullptr;
    long long value = std::strtoll(written.c_str(), &end, 10);
    if (written.empty() || *end != '\0') return false;
    return static_cast<uint32_t>(value) == legacyChecksum(text);
}

// The text of the store document without its unnamed root element's start tag "<>", so that
// its elements are read as top-level elements (the closing "</>" then ends the parse).
str withoutUnnamedRoot(str text) {
    return text.find(str("<>")) == 0 ? text.substr(2) : text;
}

str lowered(str text) {
    text.downcase();
    return text;
}
}  // namespace

void TPrefs::LoadXMLPrefs() {
    ++mChanges;
    TPrefsData::TBytes bytes;
    mData->ReadWholeFile(mData->fileName, kFileRead, &bytes);
    bytes.push_back(0);
    TXmlNode file;
    str text = withoutUnnamedRoot(reinterpret_cast<char const*>(bytes.data()));
    file.ParseString(text.c_str(), text.length());
    TXmlNode deciphered;
    TXmlNode* document = &file;
    if (!mData->keyText.empty()) {
        TXmlNode* data1 = findElement(&file, "data1");
        TXmlNode* data2 = findElement(&file, "data2");
        str plain;
        if (data1 && data2) plain = mData->cipher.DecryptStr(data1->GetAttribute("data", nullptr));
        if (plain.empty() || !checksumMatches(plain, data2->GetAttribute("data", nullptr))) {
            WriteDbg("TPrefs: the old-style %s fails its check; it is moved aside at the next save",
                     mData->fileName.c_str());
            mData->damaged = true;
            return;
        }
        str store = withoutUnnamedRoot(plain);
        deciphered.ParseString(store.c_str(), store.length());
        document = &deciphered;
    }

    std::vector<TXmlNode*> installs;
    findElements(document, "install", 2, &installs);
    if (mData->installFileEmpty && !installs.empty())
        mData->installKey = lowered(installs.front()->GetAttribute("qminstallkey", nullptr));

    for (TXmlNode* install : installs) {
        TPrefsData::TUserList& list = mData->installs[lowered(install->GetAttribute("qminstallkey", nullptr))];
        install->ResetChildren();
        str setName;
        TXmlNode* set = nullptr;
        for (size_t index = 0; install->GetNextChild(&setName, &set); ++index) {
            if (list.size() <= index) list.resize(index + 1);
            set->ResetAttributes();
            str key, value;
            while (set->GetNextAttribute(&key, &value)) list[index][key] = ToVec(value);
        }
    }
    mData->Current();
}
