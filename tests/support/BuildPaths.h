#pragma once

// Where this build's tests find their inputs. The build includes this header
// into every test source and generates the definitions (kv_test_paths), so no
// compile command holds a build path and the compiler cache serves every clone.
namespace kvtest {
const char* testDataDirectory();   // tests/data in the source tree
const char* buildDataDirectory();  // the packs built from data/
const char* headlessPath();        // the built kv_headless
const char* rssProbePath();        // kv_rss_probe: a child's own peak memory
}  // namespace kvtest

#define KV_TEST_DATA_DIR (::kvtest::testDataDirectory())
#define KV_BUILD_DATA_DIR (::kvtest::buildDataDirectory())
#define KV_HEADLESS_PATH (::kvtest::headlessPath())
#define KV_RSS_PROBE_PATH (::kvtest::rssProbePath())
