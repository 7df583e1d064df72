/*
 * Checks update signatures against real ones from the minisign tool. The suite makes its keys and
 * signatures once; the tests then verify them unchanged or after editing a single part of the
 * signature file, the key or the data. verify_update_signature judges data held in one piece,
 * while SignatureCheck takes it through start, update and finish, and both must reach the same
 * verdict with the same error text. A version field in the trusted comment, when present, has to
 * name the version on offer.
 */
#include "updates/signature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "base/encoding.h"
#include "build_config.h"
#include "minisign_tool.h"

namespace veskor::updates {
namespace {

using veskor::testing::MinisignKey;
using veskor::testing::MinisignOptions;

constexpr std::string_view data = "MZ pretend installer bytes \x01\x02\x03 for 0.3.1";

// Data over several 64 KiB chunks and an odd tail, so that every way of
// cutting it lands pieces across chunk boundaries.
std::string large_data() {
  // That makes 208953 bytes: three full chunks and a tail of 12345.
  std::string out(3 * 65536 + 12345, '\0');
  // A fixed start value makes the bytes the same on each run. The multiplication wraps, which is
  // defined for unsigned types, and the top byte is used because the low bits of such a generator
  // repeat after short periods.
  std::uint32_t x = 1;
  for (auto& c : out) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

// Keys and signatures made once by the minisign CLI for the whole suite.
struct Material {
  MinisignKey key;
  MinisignKey other_key;
  // An empty string here means that signing failed; the tests assert on this before they rely on a
  // signature.
  std::string prehashed, legacy, other_key_signature;
  std::string large = large_data();
  std::string large_prehashed, large_legacy, large_bound;
};

// Created at suite setup rather than at program start, so the tool runs only when these tests do.
// The lambdas in the tables reach the keys through this pointer.
Material* material = nullptr;

class UpdateSignature : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    material = new Material;
    // On failure this leaves the setup function, so the signatures below stay empty.
    ASSERT_TRUE(material->key.ok() && material->other_key.ok()) << "minisign -G failed";
    // Without the legacy option the tool signs a hash of the data; with it, the data itself. Both
    // kinds must verify.
    material->prehashed = material->key.sign(data).value_or("");
    material->legacy = material->key.sign(data, {.legacy = true}).value_or("");
    material->other_key_signature = material->other_key.sign(data).value_or("");
    material->large_prehashed = material->key.sign(material->large).value_or("");
    material->large_legacy = material->key.sign(material->large, {.legacy = true}).value_or("");
    // The single large signature whose trusted comment names a version, used to test that binding
    // on data in pieces.
    material->large_bound = material->key.sign(material->large, {.trusted_comment = "version:0.3.1"}).value_or("");
  }
  static void TearDownTestSuite() {
    delete material;
    material = nullptr;
  }
};

// The signature file's lines, for edits that keep the rest intact.
struct SignatureFile {
  // Index 0 is the untrusted comment, 1 the signature, 2 the trusted comment and 3 the global
  // signature; the edits below address lines by these numbers.
  std::vector<std::string> lines;

  explicit SignatureFile(std::string_view base64) {
    std::string text = MinisignKey::signature_file(base64);
    std::size_t at = 0;
    while (at < text.size()) {
      auto end = text.find('\n', at);
      // On a last line without a line feed, end is npos and the count becomes huge, so substr
      // takes the rest. A final line feed adds no empty line, because the loop stops at the end of
      // the text.
      lines.push_back(text.substr(at, end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  // Puts the line end after the last line too, and lets a case swap in carriage returns without
  // touching the content.
  std::string encode(std::string_view line_end = "\n") const {
    std::string text;
    for (const auto& line : lines) text += line + std::string(line_end);
    return base64_encode(as_bytes(text));
  }
  // Flips one bit of the decoded bytes of a Base64 line.
  void flip_bit(std::size_t line, std::size_t byte, std::uint8_t mask) {
    // Works on decoded bytes, so the line remains valid Base64 of the same length and the failure
    // comes from the changed content. value() and at() throw on a bad line or index.
    auto bytes = base64_decode(lines.at(line)).value();
    bytes.at(byte) ^= mask;
    lines.at(line) = base64_encode(bytes);
  }
};

std::string flipped(std::string_view text, std::size_t at) {
  std::string out(text);
  out.at(at) ^= 0x01;
  return out;
}

// The configured key is itself Base64 around a whole key file, a comment line and a key line. This
// unwraps the outer layer, lets edit change the text and wraps it again.
std::string edit_pubkey(const std::string& pubkey, const std::function<void(std::string&)>& edit) {
  auto bytes = base64_decode(pubkey).value();
  std::string text(bytes.begin(), bytes.end());
  edit(text);
  return base64_encode(as_bytes(text));
}

// Each broken input is expected to fail with one particular message, so the table also fixes the
// order of the checks. A changed key id, for example, is reported as another key and not as a
// mismatch with the data.
TEST_F(UpdateSignature, MinisignCliSignaturesVerifyOrFailInTheFormatsOrder) {
  ASSERT_FALSE(material->prehashed.empty());
  ASSERT_FALSE(material->legacy.empty());
  struct Case {
    std::string name;
    // A function, so that signing and editing happen when the case runs, under its trace.
    std::function<std::string()> signature;
    std::string error;  // empty: verifies
    // The full name is needed because the member data hides the constant of the same name.
    std::string data = std::string(::veskor::updates::data);
    std::string version = "0.3.1";
    std::function<std::string()> pubkey = [] { return material->key.pubkey(); };
  };
  // Copies the options into the returned function, as the temporary they refer to is gone once the
  // table is built.
  auto signed_with = [](const MinisignOptions& options) {
    return [options] { return material->key.sign(data, options).value_or(""); };
  };
  // Copies both the edit and the base text for the same reason. An empty base stands for the
  // prehashed signature, read when the case runs.
  auto edited = [](const std::function<void(SignatureFile&)>& edit, std::string_view base = "") {
    return [edit, base = std::string(base)] {
      SignatureFile file(base.empty() ? material->prehashed : base);
      edit(file);
      return file.encode();
    };
  };
  auto prehashed = [] { return material->prehashed; };
  const std::string wrong_version = "the signature was made for another version";
  // The decoded signature line starts with two algorithm letters, then eight bytes of key id, then
  // the signature, so byte 1 is a letter, byte 2 the id and byte 40 the signature. Flipping 'D' ^
  // 'd', which is 0x20, turns ED into Ed: the signature is then checked against the data instead
  // of its hash and fails. The version cases are properly signed, so the version field alone
  // decides them. The first such field counts, and a comment without one is accepted.
  const std::vector<Case> cases = {
      {"prehashed (ED)", prehashed, ""},
      {"legacy (Ed)", [] { return material->legacy; }, ""},
      {"another key", [] { return material->other_key_signature; }, "the signature was made with another key"},
      {"version field names the offered version",
       signed_with({.trusted_comment = "timestamp:1\tfile:x\tversion:0.3.1"}), ""},
      {"version field alone", signed_with({.trusted_comment = "version:0.3.1"}), ""},
      {"version field with a leading v", signed_with({.trusted_comment = "version:v0.3.1"}), ""},
      {"version field with leading vs", signed_with({.trusted_comment = "version:vv0.3.1"}), ""},
      {"legacy with version field", signed_with({.legacy = true, .trusted_comment = "version:0.3.1"}), ""},
      {"version field names another version", signed_with({.trusted_comment = "version:0.3.2"}), wrong_version},
      {"version field differs in build metadata", signed_with({.trusted_comment = "version:0.3.1+7"}), wrong_version},
      {"version field differs in pre-release", signed_with({.trusted_comment = "version:0.3.1-rc.1"}), wrong_version},
      {"empty version field", signed_with({.trusted_comment = "version:"}), wrong_version},
      {"version field with a space", signed_with({.trusted_comment = "version: 0.3.1"}), wrong_version},
      {"version field with a capital V", signed_with({.trusted_comment = "version:V0.3.1"}), wrong_version},
      {"first version field decides (match)", signed_with({.trusted_comment = "version:0.3.1\tversion:0.3.2"}), ""},
      {"first version field decides (mismatch)", signed_with({.trusted_comment = "version:0.3.2\tversion:0.3.1"}),
       wrong_version},
      {"a field that only contains version: is no version field", signed_with({.trusted_comment = "xversion:0.3.2"}),
       ""},
      {"build metadata binds", signed_with({.trusted_comment = "version:0.3.1+7"}), "", std::string(data), "0.3.1+7"},
      {"one flipped bit in the data", prehashed, "the signature does not match the data", flipped(data, 30)},
      {"one flipped bit in the data (legacy)", [] { return material->legacy; }, "the signature does not match the data",
       flipped(data, 0)},
      {"one flipped bit in the signature", edited([](SignatureFile& f) { f.flip_bit(1, 40, 0x01); }),
       "the signature does not match the data"},
      {"one flipped bit in the trusted comment", edited([](SignatureFile& f) { f.lines[2].back() ^= 0x01; }),
       "the global signature does not match the trusted comment"},
      {"one flipped bit in the global signature", edited([](SignatureFile& f) { f.flip_bit(3, 5, 0x80); }),
       "the global signature does not match the trusted comment"},
      {"one flipped bit in the key id", edited([](SignatureFile& f) { f.flip_bit(1, 2, 0x01); }),
       "the signature was made with another key"},
      {"prehashed signature relabelled legacy", edited([](SignatureFile& f) { f.flip_bit(1, 1, 'D' ^ 'd'); }),
       "the signature does not match the data"},
      {"unknown algorithm", edited([](SignatureFile& f) { f.flip_bit(1, 1, 'D' ^ 'X'); }),
       "the signature algorithm is not supported"},
      {"carriage returns before the line feeds", [] { return SignatureFile(material->prehashed).encode("\r\n"); }, ""},
      {"signature text not Base64", [] { return std::string("not base64!"); }, "the signature is not valid Base64"},
      {"signature file of three lines", edited([](SignatureFile& f) { f.lines.resize(3); }),
       "the signature file is incomplete"},
      {"signature line not Base64", edited([](SignatureFile& f) { f.lines[1] += "*"; }),
       "the signature line is not valid Base64"},
      {"signature line too short", edited([](SignatureFile& f) { f.lines[1] = base64_encode(as_bytes("EDshort")); }),
       "the signature has the wrong length"},
      {"no trusted comment prefix", edited([](SignatureFile& f) { f.lines[2] = "trusted comment:x"; }),
       "the signature has no trusted comment"},
      {"global signature not Base64", edited([](SignatureFile& f) { f.lines[3] = "@@@@"; }),
       "the global signature is not valid Base64"},
      {"global signature too short", edited([](SignatureFile& f) { f.lines[3] = base64_encode(as_bytes("short")); }),
       "the global signature has the wrong length"},
      {"public key not Base64", prehashed, "the public key is not valid Base64", std::string(data), "0.3.1",
       [] { return std::string("RWQ*"); }},
      {"public key file of one line", prehashed, "the public key file has no key line", std::string(data), "0.3.1",
       [] { return base64_encode(as_bytes("untrusted comment: only a comment")); }},
      {"public key with carriage returns", prehashed, "", std::string(data), "0.3.1",
       [] {
         // After the insertion the line feed stands at at + 1, so the search goes on at at + 2;
         // one position earlier it would find the same line feed forever.
         return edit_pubkey(material->key.pubkey(), [](std::string& text) {
           for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, "\r");
         });
       }},
      {"public key line not Base64", prehashed, "the public key line is not valid Base64", std::string(data), "0.3.1",
       [] { return edit_pubkey(material->key.pubkey(), [](std::string& text) { text[text.find('\n') + 1] = '*'; }); }},
      {"public key of the wrong algorithm", prehashed, "the public key is not an Ed25519 key", std::string(data),
       "0.3.1",
       [] {
         return edit_pubkey(material->key.pubkey(), [](std::string& text) {
           // The key is on the second line. Should no line feed follow it, the count again runs
           // past the end and substr takes the rest.
           auto line_start = text.find('\n') + 1;
           auto line = text.substr(line_start, text.find('\n', line_start) - line_start);
           auto bytes = base64_decode(line).value();
           // Changes the second algorithm letter. The length stays the same, so the key fails for
           // its algorithm and not for its size.
           bytes[1] = 'X';
           text.replace(line_start, line.size(), base64_encode(bytes));
         });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto signature = c.signature();
    // An empty text would mean that the tool failed, and an error case could then fail for the
    // wrong reason.
    ASSERT_FALSE(signature.empty());
    auto result = verify_update_signature(as_bytes(c.data), signature, c.version, c.pubkey());
    if (c.error.empty()) {
      EXPECT_TRUE(result) << result.error();
    } else {
      ASSERT_FALSE(result);
      // Compares the exact wording, because a bare failure would not show which check refused the
      // input.
      EXPECT_EQ(result.error(), c.error);
    }
  }
}

// The check fed `data` in pieces of `piece_size`; the last piece goes to
// finish() when `last_to_finish`, else through update() like the others.
std::expected<void, std::string> verify_in_pieces(std::string_view data, std::size_t piece_size, bool last_to_finish,
                                                  std::string_view signature, std::string_view version,
                                                  std::string_view pubkey) {
  auto check = SignatureCheck::start(signature, version, pubkey);
  // Malformed input, another key or another version can be refused here, before any data is read.
  if (!check) return std::unexpected(check.error());
  auto bytes = as_bytes(data);
  std::span<const std::uint8_t> last;
  while (!bytes.empty()) {
    // The minimum makes the last piece shorter when the size does not divide the data, and lets an
    // oversized piece take everything at once.
    auto piece = bytes.first(std::min(piece_size, bytes.size()));
    bytes = bytes.subspan(piece.size());
    // The rest has already been cut off, so an empty remainder means that this piece is the last.
    if (bytes.empty() && last_to_finish) {
      last = piece;
    } else {
      check->update(piece);
    }
  }
  // Called on an rvalue, as finishing uses the check up. With no piece held back, or no data at
  // all, last is an empty span.
  return std::move(*check).finish(last);
}

TEST_F(UpdateSignature, DataInPiecesGetsTheVerdictOfTheWholeData) {
  ASSERT_FALSE(material->large_prehashed.empty());
  ASSERT_FALSE(material->large_legacy.empty());
  ASSERT_FALSE(material->large_bound.empty());
  const std::string& large = material->large;
  std::string tampered = large;
  // Byte 100000 lies in the second 64 KiB chunk, so the change is away from both ends of the data.
  tampered[100000] ^= 0x01;
  const std::string no_match = "the signature does not match the data";
  struct Case {
    std::string name;
    std::string signature;
    std::string data;
    std::string error;  // empty: verifies
    std::string version = "0.3.1";
  };
  // The signature of the other key was made for the short data, yet the error names the key: that
  // check does not wait for the contents. The cases with a byte missing or added make sure that
  // the length counts too.
  const Case cases[] = {
      {"prehashed", material->large_prehashed, large, ""},
      {"legacy", material->large_legacy, large, ""},
      {"prehashed, one flipped bit", material->large_prehashed, tampered, no_match},
      {"legacy, one flipped bit", material->large_legacy, tampered, no_match},
      {"prehashed, last byte missing", material->large_prehashed, large.substr(0, large.size() - 1), no_match},
      {"legacy, one byte more", material->large_legacy, large + "x", no_match},
      {"another key", material->other_key_signature, large, "the signature was made with another key"},
      {"version bound", material->large_bound, large, ""},
      {"version bound, another version offered", material->large_bound, large,
       "the signature was made for another version", "0.3.2"},
      {"trusted comment changed",
       [] {
         // Built and called on the spot, since signature is a plain string in this table.
         SignatureFile file(material->large_prehashed);
         file.lines[2].back() ^= 0x01;
         return file.encode();
       }(),
       large, "the global signature does not match the trusted comment"},
  };
  // Single bytes, a size that does not divide 65536, exactly one chunk, and a size that takes the
  // data in one piece, even in the case with one byte more.
  const std::size_t piece_sizes[] = {1, 7, 65536, large.size() + 1};
  const auto pubkey = material->key.pubkey();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The verdict on the whole data is checked against the table first and then serves as the
    // reference for each way of cutting.
    auto whole = verify_update_signature(as_bytes(c.data), c.signature, c.version, pubkey);
    if (c.error.empty()) {
      EXPECT_TRUE(whole) << whole.error();
    } else {
      ASSERT_FALSE(whole);
      EXPECT_EQ(whole.error(), c.error);
    }
    for (auto piece_size : piece_sizes) {
      for (bool last_to_finish : {false, true}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece_size) + (last_to_finish ? ", last to finish()" : ""));
        auto pieces = verify_in_pieces(c.data, piece_size, last_to_finish, c.signature, c.version, pubkey);
        EXPECT_EQ(pieces.has_value(), whole.has_value());
        // The messages are compared only when both failed; a disagreement has been reported by the
        // line above.
        if (!pieces && !whole) {
          EXPECT_EQ(pieces.error(), whole.error());
        }
      }
    }
  }
}

TEST_F(UpdateSignature, WithoutAKeyUsesTheBuildsUpdaterKey) {
  // The throwaway key is not the build's, so its signature fails there.
  auto result = verify_update_signature(as_bytes(data), material->prehashed, "0.3.1");
  // The call gives no key, so the build's own is used. The message speaks of another key and not
  // of a malformed one, which shows that the built-in key was decoded.
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "the signature was made with another key");
  // The length guards against a cut or padded key value; 152 is a multiple of four, as padded
  // Base64 has to be.
  EXPECT_EQ(config::updater_pubkey.size(), 152u);
}

}  // namespace
}  // namespace veskor::updates
