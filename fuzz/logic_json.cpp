/*
 * Checks the JSON parser, writer and clone against each other, with no expected output to compare
 * to. Input becomes a tree, the tree is written and cloned, and the written text is parsed and
 * written twice more. A mismatch aborts, which the fuzzer records as a crash.
 */
#include "foundation/data/json/LogicJSONNode.h"
#include "foundation/data/json/LogicJSONParser.h"
#include "foundation/text/String.h"
#include "foundation/text/StringBuilder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Runs destruct() before freeing the node itself, and accepts null.
void dispose(LogicJSONNode* node) {
    if (node != nullptr) {
        node->destruct();
        delete node;
    }
}

String textOf(const char* bytes, int32_t length) {
    return String(bytes, length, String::countCodePoints(bytes, length));
}

} // namespace

// Any input parses to a tree or to null; a tree survives writing, cloning
// and a second parse, and its written form is stable from then on.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The cap also keeps the size within int32_t for the cast below.
    if (size > (1u << 20)) return 0;
    const String input = textOf(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    LogicJSONNode* root = LogicJSONParser::parse(input);
    if (root == nullptr) return 0;

    StringBuilder first;
    root->writeToString(first);
    LogicJSONNode* copy = root->clone();
    StringBuilder copied;
    copy->writeToString(copied);
    // Lengths are compared first, so memcmp never reads past the shorter text.
    if (first.getByteLength() != copied.getByteLength() ||
        memcmp(first.getBytes(), copied.getBytes(), static_cast<size_t>(first.getByteLength())) != 0) {
        abort();
    }

    const String written = textOf(first.getBytes(), first.getByteLength());
    LogicJSONNode* again = LogicJSONParser::parse(written);
    if (again == nullptr || again->getJSONNodeType() != root->getJSONNodeType()) abort();
    // Stability is asked of the second and third writings only; the first may differ from the
    // second, though its root type must match.
    StringBuilder second;
    again->writeToString(second);
    LogicJSONNode* third = LogicJSONParser::parse(textOf(second.getBytes(), second.getByteLength()));
    if (third == nullptr) abort();
    StringBuilder stable;
    third->writeToString(stable);
    if (second.getByteLength() != stable.getByteLength() ||
        memcmp(second.getBytes(), stable.getBytes(), static_cast<size_t>(second.getByteLength())) != 0) {
        abort();
    }

    dispose(third);
    dispose(again);
    dispose(copy);
    dispose(root);
    return 0;
}
