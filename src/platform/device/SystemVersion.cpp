/*
 * Compares dotted version texts number by number and keeps the one system version the checks use.
 * Both texts are read in step, and one that ends early goes on yielding zeros.
 */
#include "platform/device/SystemVersion.h"

#include <cstdint>

namespace f {

namespace {

// Reads one component; leaves pos past the next dot.
uint64_t readVersionComponent(std::string_view text, size_t& pos) {
    uint64_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Digits stop counting once the value reaches 2^40, so a long number cannot overflow; they
        // are still skipped.
        if (value < (uint64_t(1) << 40))
            value = value * 10 + uint64_t(text[pos] - '0');
        ++pos;
    }
    while (pos < text.size() && text[pos] != '.')
        ++pos;
    if (pos < text.size())
        ++pos;
    return value;
}

std::string& systemVersionValue() {
    static std::string version = "14.0";
    return version;
}

}  // namespace

int compareVersions(std::string_view a, std::string_view b) {
    size_t pa = 0, pb = 0;
    // Example: "11" against "11.0.1" compares 11 with 11, 0 with 0, then 0 with 1, giving -1.
    while (pa < a.size() || pb < b.size()) {
        const uint64_t va = readVersionComponent(a, pa);
        const uint64_t vb = readVersionComponent(b, pb);
        if (va != vb)
            return va < vb ? -1 : 1;
    }
    return 0;
}

const std::string& systemVersion() { return systemVersionValue(); }

void setSystemVersion(const std::string& version) { systemVersionValue() = version; }

bool systemVersionAtLeast(std::string_view version) { return compareVersions(systemVersion(), version) >= 0; }

}  // namespace f
