/*
 * Exercises the file-backed credential store on one temporary file. A missing entry reads as
 * success with no value, a set writes the file with owner-only permissions, a later set
 * overwrites, and removal succeeds even when repeated. A file that is not valid JSON makes both
 * get and set fail, and its bytes on disk must stay exactly as written.
 */
#include "platform/credential_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/bundle_fixtures.h"

namespace {

using namespace tarvix::platform;
using tarvix::testing::read_file;
using tarvix::testing::TempDir;
using tarvix::testing::write_file;

TEST(FileCredentialStore, KeepsTheSessionInAPrivateFile) {
  TempDir dir;
  // Nothing in this test creates the home folder before the first set.
  const auto file = credential_file_in(dir.path() / "home");
  auto got = file_credential_get(file, kSessionCredentialKey);
  ASSERT_TRUE(got.ok) << got.error;
  EXPECT_EQ(got.value, std::nullopt);

  // The value holds quotes and a newline, so reading it back unchanged shows the stored form keeps
  // them intact.
  ASSERT_TRUE(file_credential_set(file, kSessionCredentialKey, "token \"1\"\n").ok);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // Only the permission bits are compared; 0600 means read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(file_credential_get(file, kSessionCredentialKey).value, "token \"1\"\n");

  ASSERT_TRUE(file_credential_set(file, kSessionCredentialKey, "token 2").ok);
  EXPECT_EQ(file_credential_get(file, kSessionCredentialKey).value, "token 2");

  ASSERT_TRUE(file_credential_remove(file, kSessionCredentialKey).ok);
  EXPECT_EQ(file_credential_get(file, kSessionCredentialKey).value, std::nullopt);
  // Removing a key that is already absent still reports ok.
  EXPECT_TRUE(file_credential_remove(file, kSessionCredentialKey).ok);
}

TEST(FileCredentialStore, ADamagedFileIsReportedAndLeftAsItWas) {
  TempDir dir;
  const auto file = credential_file_in(dir.path());
  write_file(file, "{not json");
  const auto got = file_credential_get(file, kSessionCredentialKey);
  EXPECT_FALSE(got.ok);
  EXPECT_NE(got.error.find("damaged"), std::string::npos);
  // Set must refuse too rather than replace the damaged content, which the read below checks.
  EXPECT_FALSE(file_credential_set(file, kSessionCredentialKey, "x").ok);
  EXPECT_EQ(read_file(file), "{not json");
}

}  // namespace
