// Key-store reads and atomic writes, the seven product texts and the help
// form. Goals: a read from the loaded file under 10 us; the form and its
// flows under 50 us. A store is an fsync'ed atomic replace: reported only.
#include "foundation/system/File.h"
#include "foundation/text/String.h"
#include "platform/identity/Application.h"
#include "platform/identity/KeyStoreFile.h"
#include "platform/store/BillingDelegate.h"
#include "platform/support/PlatformSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A data home of its own for the run, removed at the end.
class StoreBenchHome {
public:
    StoreBenchHome() {
        char pattern[] = "/tmp/kv_store_bench_XXXXXX";
        if (mkdtemp(pattern))
            m_folder = pattern;
        // The folders are switched before the reset, so that whatever Application looks up after
        // it is looked up under the new home. The cache is a subfolder of the same home and goes
        // away with it.
        f::File::setUserDirectories(m_folder.c_str(), (m_folder + "/cache").c_str());
        Application::resetForTests();
    }
    // Undoes the constructor in an order that matters: Application is reset first, then the
    // directory overrides are dropped, and the folder is deleted last, when it is no longer the
    // data home. The error_code overload reports a failed removal through its argument, where the
    // throwing one would end the program from inside a destructor.
    ~StoreBenchHome() {
        Application::resetForTests();
        f::File::setUserDirectories(nullptr, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::string m_folder;
};

void BM_KeyStoreGetLoaded(benchmark::State& state) {
    StoreBenchHome home;
    // Eight slots of three keys put 24 values in the store, so the timed lookup of "Pass5" has
    // neighbours to be told apart from.
    for (int slot = 0; slot < 8; ++slot) {
        const std::string suffix = std::to_string(slot);
        Application::storeKeyValue(String(("Pass" + suffix).c_str()), "0123456789abcdef0123456789abcdef01234567");
        Application::storeKeyValue(String(("High" + suffix).c_str()), "3");
        Application::storeKeyValue(String(("Low" + suffix).c_str()), "1712");
    }
    const String key("Pass5");
    // One untimed read first, so that any loading on first access stays out of the measurement.
    // The key is also built once, outside the loop.
    Application::getKeyValue(key);
    for (auto _ : state)
        benchmark::DoNotOptimize(Application::getKeyValue(key));
}
BENCHMARK(BM_KeyStoreGetLoaded);

void BM_KeyStoreStore(benchmark::State& state) {
    StoreBenchHome home;
    int n = 0;
    // The counter makes every stored value differ from the one before ("1", "2", "3"), so no
    // iteration asks for a write of unchanged text. Building the short string is part of the
    // measured time.
    for (auto _ : state)
        Application::storeKeyValue("PassProd", String(std::to_string(++n).c_str()));
}
BENCHMARK(BM_KeyStoreStore)->Unit(benchmark::kMicrosecond);

void BM_ProductTexts20(benchmark::State& state) {
    std::vector<f::StoreProductInfo> products(20);
    for (size_t i = 0; i < products.size(); ++i) {
        products[i].id = "gems_" + std::to_string(i);
        products[i].title = "Pile of gems " + std::to_string(i);
        // Prices run from "1000.99" to "1703.99"; for i = 3 it is 1000 + 111, giving "1111.99", in
        // EUR with the symbol after the amount.
        products[i].price = std::to_string(1000 + i * 37) + ".99";
        products[i].currencyCode = i % 2 ? "EUR" : "USD";
        products[i].currencySymbol = i % 2 ? "\u20ac" : "$";
        products[i].symbolFirst = i % 2 == 0;
    }
    // One iteration converts all 20 products, so the reported time is for the whole list and not
    // for one product.
    for (auto _ : state)
        for (const f::StoreProductInfo& info : products)
            benchmark::DoNotOptimize(f::makeBillingProduct(info));
}
BENCHMARK(BM_ProductTexts20);

void BM_SupportBuildForm(benchmark::State& state) {
    // The support state is static and would carry over between benchmarks, hence a reset before
    // the tags are set and another after the loop.
    f::PlatformSupport::reset();
    f::PlatformSupport::supportSetTags({"vip", "level 12"});
    f::PlatformSupport::supportAddMetadata("account", "#2PQ8Y");
    f::PlatformSupport::onConversationActive(true);
    for (auto _ : state) {
        f::PlatformSupport::supportBuildForm();
        benchmark::DoNotOptimize(f::PlatformSupport::builtFlows());
    }
    f::PlatformSupport::reset();
}
BENCHMARK(BM_SupportBuildForm);

}  // namespace
