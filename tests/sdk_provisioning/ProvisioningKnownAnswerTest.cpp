// Known answers of the provisioning encoders: the CRCs, the keystream, the crypto routines on their
// standards' vectors, the Wi-Fi PMK, and the edge values of each method's lists, packets and frames.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <numeric>
#include <thread>

#include "sdk/Config/JMAirKissEncoder.h"
#include "sdk/Config/VLSmartLink600.h"
#include "sdk/elian/RTCrypto.h"
#include "sdk/elian/elian.h"
#include "tests/support/Bytes.h"
#include "tests/support/ProvisioningFrames.h"

namespace {

using testsupport::bytes;
using testsupport::hex;
using testsupport::unhex;

}  // namespace

TEST(ProvisioningKnownAnswers, Crcs) {
    auto check = bytes("123456789");
    EXPECT_EQ(JMAirKissEncoder::CRC8(check), 0xA1);  // CRC-8/MAXIM
    EXPECT_EQ(JMAirKissEncoder::CRC8(nullptr, 0), 0);
    EXPECT_EQ(VLSmartLink600::crc_msb(check), 0x37);  // polynomial 0x1D, MSB first
    EXPECT_EQ(VLSmartLink600::crc_msb({}), 0);
    auto iot = bytes("iot");
    iot.push_back(VLSmartLink600::crc_msb(iot));
    EXPECT_EQ(VLSmartLink600::crc_msb(iot), 0);  // a CRC appended to its data checks to zero
}

TEST(ProvisioningKnownAnswers, SmartLinkKeystream) {
    auto key = VLSmartLink600::keystream("Key");
    EXPECT_EQ(hex(key.data(), 9), "eb9f7781b734ca72a7");  // RC4's published vector for "Key"
    auto qvj = VLSmartLink600::keystream("Qvj");
    auto openssl = provisioningtest::openSslRc4Keystream("Qvj");
    EXPECT_EQ(hex(qvj), hex(openssl));
}

TEST(ProvisioningKnownAnswers, CryptoRoutinesOnTheirStandardsVectors) {
    // FIPS-197, appendix C.1.
    RT_AES_CTX aes;
    auto key = unhex("000102030405060708090a0b0c0d0e0f");
    ASSERT_TRUE(RT_AES_KeyExpansion(key.data(), 16, &aes));
    auto plain = unhex("00112233445566778899aabbccddeeff");
    uint8_t cipher[16], back[16];
    RT_AES_Encrypt(plain.data(), cipher, &aes);
    EXPECT_EQ(hex(cipher, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
    RT_AES_Decrypt(cipher, back, &aes);
    EXPECT_EQ(hex(back, 16), hex(plain));
    EXPECT_FALSE(RT_AES_KeyExpansion(key.data(), 15, &aes));

    // FIPS 180: one block, two blocks, a million bytes appended in pieces.
    struct Case {
        std::string message;
        std::string digest;
    };
    for (const auto& c : std::vector<Case>{
             {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
             {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
             {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
         }) {
        uint8_t digest[20];
        RT_SHA1(reinterpret_cast<const uint8_t*>(c.message.data()), c.message.size(), digest);
        EXPECT_EQ(hex(digest, 20), c.digest) << c.message;
    }
    RT_SHA1_CTX ctx;
    RT_SHA1_Init(&ctx);
    std::string piece(1000, 'a');
    for (int i = 0; i < 1000; ++i) RT_SHA1_Append(&ctx, reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
    uint8_t million[20];
    RT_SHA1_End(&ctx, million);
    EXPECT_EQ(hex(million, 20), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");

    // RFC 2202, cases 1, 2 and 6 (a key longer than a block is hashed first).
    struct Mac {
        std::vector<uint8_t> key;
        std::string message;
        std::string mac;
    };
    for (const auto& m : std::vector<Mac>{
             {std::vector<uint8_t>(20, 0x0b), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
             {bytes("Jefe"), "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
             {std::vector<uint8_t>(80, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
              "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
         }) {
        uint8_t mac[20];
        RT_HMAC_SHA1(m.key.data(), m.key.size(), reinterpret_cast<const uint8_t*>(m.message.data()), m.message.size(),
                     mac, sizeof mac);
        EXPECT_EQ(hex(mac, 20), m.mac) << m.message;
    }
}

TEST(ProvisioningKnownAnswers, WifiPmk) {
    // IEEE 802.11i, annex H.4.
    EXPECT_EQ(hex(RT_WifiPmk("password", "IEEE")), "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e");
    EXPECT_EQ(hex(RT_WifiPmk("ThisIsAPassword", "ThisIsASSID")),
              "0dc0d6eb90555ed6419756b9a15ec3e3209b63df707dd508d14581f8982721af");
}

TEST(ProvisioningKnownAnswers, AirKissParts) {
    // A 6-byte name and an 8-byte password: 400 + 80 + 16 + 230 lengths a pass.
    JMAirKissEncoder encoder;
    auto pass = encoder.createAirKissEncorderWithSSID("HomeNt", "secret12");
    EXPECT_EQ(pass.size(), 726u);
    EXPECT_GE(encoder.randomChar(), 1);
    EXPECT_LE(encoder.randomChar(), 126);
    // 15 data bytes: blocks of 4, 4, 4 and 3 bytes, each after its CRC and index.
    auto sequence = JMAirKissEncoder::sequence("HomeNt", "secret12", encoder.randomChar());
    EXPECT_EQ(sequence.size(), 23u);
    EXPECT_EQ(sequence[1], 0x80);
    EXPECT_EQ(sequence[7], 0x81);
    EXPECT_EQ(sequence[19], 0x83);
    EXPECT_EQ(sequence[20], 0x100 | 'e');  // data: password, the random character, then the name

    // Both empty: L = 1, CRC of nothing = 0; one block of the random character alone.
    EXPECT_EQ(JMAirKissEncoder::magicCode("", ""), (std::vector<uint16_t>{8, 0x11, 0x20, 0x30}));
    std::vector<uint8_t> only{0, 77};
    EXPECT_EQ(JMAirKissEncoder::sequence("", "", 77),
              (std::vector<uint16_t>{static_cast<uint16_t>(JMAirKissEncoder::CRC8(only) | 0x80), 0x80, 0x100 | 77}));
    // L = 16 and L = 5.
    EXPECT_EQ(JMAirKissEncoder::magicCode("abcdefg", "12345678")[0], 1);
    EXPECT_EQ(JMAirKissEncoder::magicCode("abcdefg", "12345678")[1], 0x10);
    EXPECT_EQ(JMAirKissEncoder::magicCode("ab", "12")[0], 8);
    EXPECT_EQ(JMAirKissEncoder::magicCode("ab", "12")[1], 0x15);
    // An 8-byte password.
    auto prefix = JMAirKissEncoder::prefixCode("12345678");
    EXPECT_EQ(prefix[0], 0x40);
    EXPECT_EQ(prefix[1], 0x58);
    // 9 data bytes: blocks 0 and 1 of 4 bytes, block 2 of 1.
    auto nine = JMAirKissEncoder::sequence("abcd", "1234", 5);
    EXPECT_EQ(nine.size(), 6u + 6u + 3u);
    EXPECT_EQ(nine[13], 0x82);
    // Lengths count UTF-8 bytes: "密码" is 6 bytes.
    EXPECT_EQ(JMAirKissEncoder::prefixCode("密码")[1], 0x56);
}

TEST(ProvisioningKnownAnswers, SmartLinkPackets) {
    auto withAddress = VLSmartLink600::packets("HomeNt", "secret12", std::array<uint8_t, 4>{192, 168, 1, 23});
    ASSERT_TRUE(withAddress);
    std::vector<uint8_t> packet1{6, 8, 192, 168, 1, 23};
    packet1.push_back(VLSmartLink600::crc_msb(packet1));
    EXPECT_EQ((*withAddress)[1], packet1);
    auto without = VLSmartLink600::packets("HomeNt", "secret12", std::nullopt);
    ASSERT_TRUE(without);
    std::vector<uint8_t> short1{6, 8};
    short1.push_back(VLSmartLink600::crc_msb(short1));
    EXPECT_EQ((*without)[1], short1);
    auto iot = bytes("iot");
    iot.push_back(VLSmartLink600::crc_msb(iot));
    EXPECT_EQ((*without)[0], iot);
    // Packet 2's sequence bytes wrap after position 63.
    EXPECT_EQ(VLSmartLink600::sequenceByte(2, 0), 2);
    EXPECT_EQ(VLSmartLink600::sequenceByte(2, 1), 6);
    EXPECT_EQ(VLSmartLink600::sequenceByte(2, 63), 254);
    EXPECT_EQ(VLSmartLink600::sequenceByte(2, 64), 2);
    EXPECT_EQ(VLSmartLink600::sequenceByte(1, 3), 7);
    // The tables hold 32 + 64 bytes at most; lengths count UTF-8 bytes.
    EXPECT_TRUE(VLSmartLink600::packets(std::string(32, 's'), std::string(64, 'p'), std::nullopt));
    EXPECT_FALSE(VLSmartLink600::packets(std::string(33, 's'), "p", std::nullopt));
    EXPECT_FALSE(VLSmartLink600::packets("s", std::string(65, 'p'), std::nullopt));
    EXPECT_FALSE(VLSmartLink600::packets("s", std::string(63, 'p') + "é", std::nullopt));  // 64 characters, 65 bytes
    EXPECT_EQ((*VLSmartLink600::packets("密码", "", std::nullopt))[1][0], 6);
    auto text = VLSmartLink600::randomStringWithLength(300);
    EXPECT_EQ(text.size(), 300u);
    EXPECT_EQ(text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
              std::string::npos);
}

TEST(ProvisioningKnownAnswers, MulticastAddressesAndFrames) {
    const std::string key = "MulticastKey0123";
    elianFrames::Target every;
    every.fill(0xff);
    auto control = elianFrames::controlList(every);
    EXPECT_EQ(control, (std::vector<uint32_t>{0xEA121212, 0xEA131313, 0xEA141414, 0xEA15FFFF, 0xEA16FFFF, 0xEA17FFFF}));

    // An 8-byte name without password: L = 8, one block, 26 bytes in 13 addresses (21 to 33).
    auto open = elianFrames::v1(key, every, 9, "OpenCafe", "");
    ASSERT_EQ(open.size(), 26u);
    EXPECT_EQ(open[6], 8);
    EXPECT_EQ(open[7], 9);
    EXPECT_EQ(open[8], 8);
    EXPECT_EQ(open[9], 0);
    auto data = elianFrames::dataList(open);
    ASSERT_EQ(data.size(), 13u);
    EXPECT_EQ(data.front() >> 16, 0xEA15u);
    EXPECT_EQ(data.back() >> 16, 0xEA21u);

    // A 10-byte password adds 34 bytes: 0x01 0x20 and the PMK after it.
    auto secured = elianFrames::v1(key, every, 9, "OpenCafe", "0123456789");
    EXPECT_EQ(secured[6], 8 + 10 + 34);
    RT_AES_CTX aes;
    RT_AES_KeyExpansion(reinterpret_cast<const uint8_t*>(key.data()), 16, &aes);
    std::vector<uint8_t> plain(secured.size() - 10);
    for (size_t at = 0; at < plain.size(); at += 16) RT_AES_Decrypt(&secured[10 + at], &plain[at], &aes);
    EXPECT_EQ(plain[18], 0x01);
    EXPECT_EQ(plain[19], 0x20);
    auto pmk = RT_WifiPmk("0123456789", "OpenCafe");
    EXPECT_TRUE(std::equal(pmk.begin(), pmk.end(), plain.begin() + 20));

    // V2: the checksum makes the sum of header and cipher 0; the cipher length is one byte.
    auto v2 = elianFrames::v2(key, every, 9, std::string(32, 'S'), std::string(64, 'p'), "");
    EXPECT_EQ(std::accumulate(v2.begin(), v2.end(), 0u) % 256, 0u);
    EXPECT_EQ(v2[9], v2.size() - 12);
    EXPECT_EQ(v2[9] % 16, 0);
    // Custom data that would pass 240 bytes is left out whole.
    auto big = elianFrames::v2(key, every, 9, std::string(32, 'S'), std::string(64, 'p'), std::string(120, 'c'));
    EXPECT_EQ(big.size(), v2.size());
    auto small = elianFrames::v2(key, every, 9, "S", "", std::string(16, 'c'));
    EXPECT_GT(small.size(), elianFrames::v2(key, every, 9, "S", "", "").size());
}

TEST(ProvisioningKnownAnswers, MulticastLibraryCalls) {
    int protocol = 0, library = 0;
    elianGetVersion(&protocol, &library);
    EXPECT_EQ(protocol, 4);
    EXPECT_EQ(library, 14);
    const char key[] = "MulticastKey0123";
    // No key given and none configured: no context (there is no built-in key).
    ::unsetenv("VELMORA_MULTICAST_KEY");
    EXPECT_EQ(elianNew(nullptr, 0, nullptr, ELIAN_SEND_V1), nullptr);
    EXPECT_EQ(elianNew("short", 5, nullptr, ELIAN_SEND_V1), nullptr);
    ::setenv("VELMORA_MULTICAST_KEY", key, 1);
    auto* configured = elianNew(nullptr, 0, nullptr, ELIAN_SEND_V1);
    ASSERT_NE(configured, nullptr);
    elianDestroy(configured);

    auto* context = elianNew(key, 16, nullptr, ELIAN_SEND_V1);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(elianPut(context, TYPE_ID_SSID, std::string(33, 's').data(), 33), -1);
    EXPECT_EQ(elianPut(context, TYPE_ID_PWD, std::string(65, 'p').data(), 65), -1);
    EXPECT_EQ(elianPut(context, TYPE_ID_AM, "99", 2), -1);
    EXPECT_EQ(elianPut(context, 4, "x", 1), -1);
    EXPECT_EQ(elianPut(context, TYPE_ID_SSID, std::string(32, 's').data(), 32), 0);
    EXPECT_EQ(elianPut(context, TYPE_ID_AM, "\x09", 1), 0);
    std::vector<uint32_t> destinations;
    std::mutex mutex;
    elianSetSink(
        context,
        [&](uint32_t destination, uint16_t, const std::vector<uint8_t>&) {
            std::lock_guard lock(mutex);
            destinations.push_back(destination);
        },
        8888);
    EXPECT_EQ(elianStart(context), 0);
    EXPECT_EQ(elianStart(context), -1);  // a context starts once
    for (int i = 0; i < 1000; ++i) {
        {
            std::lock_guard lock(mutex);
            if (!destinations.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    elianStop(context);
    elianStop(context);  // stopped already: at once
    {
        std::lock_guard lock(mutex);
        ASSERT_FALSE(destinations.empty());
        // Made without a target: every device.
        EXPECT_EQ(destinations[0], 0xEA121212u);
    }
    elianDestroy(context);
    elianDestroy(nullptr);
}
