/*
 * Guards against drift between config/tarvix.json under TARVIX_SOURCE_DIR and the compiled build
 * constants by comparing each field.
 */
#include "build_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

nlohmann::json read_settings() {
  // When the variable is missing, a failure is recorded but ./config/tarvix.json is still tried,
  // and parse throws if that file cannot be read.
  const char* root = std::getenv("TARVIX_SOURCE_DIR");
  EXPECT_NE(root, nullptr);
  std::ifstream in(std::string(root ? root : ".") + "/config/tarvix.json");
  return nlohmann::json::parse(in);
}

TEST(BuildConfig, CompiledConstantsMatchTheSettingsFile) {
  const auto settings = read_settings();
  using namespace tarvix::build_config;
  EXPECT_EQ(settings.at("productName"), kProductName);
  EXPECT_EQ(settings.at("version"), kVersion);
  EXPECT_EQ(settings.at("identifier"), kIdentifier);
  EXPECT_EQ(settings.at("cloudUrl"), kCloudUrl);
  EXPECT_EQ(settings.at("updateEndpoint"), kUpdateEndpoint);
  EXPECT_EQ(settings.at("bundleUrl"), kBundleUrl);
}

}  // namespace
