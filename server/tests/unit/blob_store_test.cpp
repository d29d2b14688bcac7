/*
 * Checks that the folder blob store names content by its SHA-256 digest, and that lookups stay
 * within the blobs it holds. The tests put bytes and spooled files in, then use the returned keys
 * to read the content back from disk.
 */
#include "storage/blob_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace korvel::storage {
namespace {

std::string content_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FolderBlobStore, TheSameBytesAreKeptOnceUnderTheirDigest) {
    korvel::testing::TempDir dir;
    FolderBlobStore blobs(dir.path() / "blobs");
    const auto key = blobs.put_bytes("abc");
    EXPECT_EQ(key, "ba7636373b41d9e2f21ad155e806639ad2ece9a3b7841b1c721466f4d865d212");  // SHA-256 of "abc"

    const auto upload = dir.write("spool/upload-1", "abc");
    // The same content arriving as a file yields the key that put_bytes gave, and the spooled file
    // is consumed even though the blob already existed.
    EXPECT_EQ(blobs.put_file(upload), key);
    EXPECT_FALSE(std::filesystem::exists(upload)) << "taken in";

    const auto other = dir.write("spool/upload-2", std::string(200000, 'z'));
    const auto other_key = blobs.put_file(other);
    EXPECT_NE(other_key, key);
    const auto found = blobs.find(other_key);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size, 200000u);
    EXPECT_EQ(content_of(found->file), std::string(200000, 'z'));
    // The first blob is still intact after the duplicate and the second blob.
    EXPECT_EQ(content_of(blobs.find(key)->file), "abc");
}

TEST(FolderBlobStore, OnlyKeysOfStoredBlobsAreFound) {
    korvel::testing::TempDir dir;
    FolderBlobStore blobs(dir.path() / "blobs");
    // A real file next to the blob folder, so a key with ".." would find something if it were
    // simply joined to the path.
    dir.write("secret.txt", "x");
    // Besides the empty key and the two paths that climb out, there is a well-formed digest of
    // content not stored here, and the same digest in upper case.
    for (const std::string_view key :
         {"", "../secret.txt", "ba7636373b41d9e2f21ad155e806639ad2ece9a3b7841b1c721466f4d865d212",
          "BA7684446E0BCB012D62784FB209533A2F64ABB3F60A81CB822C81F7BB11AE55", "ba/../../secret.txt"}) {
        EXPECT_FALSE(blobs.find(key)) << key;
    }
}

}  // namespace
}  // namespace korvel::storage
