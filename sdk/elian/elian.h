#pragma once
// The multicast sender library: carries a network's name and password to an unconfigured device
// in the destination addresses of UDP datagrams. A frame (V1 or V2, AES-128 encrypted, with the
// Wi-Fi PMK beside the password) is written two bytes per address into 234.(21 + k).a.b; a
// control list (sync addresses 234.18-20.x.x.x and the target's MAC) cycles beside each data list.
// A sender thread sends a short datagram of random bytes to the current address of each list
// every 10 ms, so that each list advances about 100 addresses per second.
//
// The key is configuration: without one given, VLServerSettings::multicastKey() (VELMORA_
// MULTICAST_KEY); without a 16-byte key no context is made. The datagrams go to a UDP socket of
// the sender thread (which opens and closes it), or to the sink a test gives.
//
// Threads: one sender thread per started context; call the functions from one thread.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct elianContext;

inline constexpr unsigned ELIAN_SEND_V1 = 0x01;
inline constexpr unsigned ELIAN_SEND_V2 = 0x02;
inline constexpr int TYPE_ID_AM = 1;
inline constexpr int TYPE_ID_SSID = 2;
inline constexpr int TYPE_ID_PWD = 3;
inline constexpr int TYPE_ID_CUST = 127;
inline constexpr size_t ELIAN_KEY_BYTES = 16;
inline constexpr size_t ELIAN_MAX_SSID = 32;
inline constexpr size_t ELIAN_MAX_PASSWORD = 64;
// A V2 frame states its cipher length in one byte.
inline constexpr size_t ELIAN_MAX_V2_PLAINTEXT = 240;

// Where datagrams go in place of the socket: destination (host order), port, payload.
using elianDatagramSink = std::function<void(uint32_t destination, uint16_t port, const std::vector<uint8_t>& payload)>;

void elianGetVersion(int* protocolVersion, int* libraryVersion);
// `key` none: the configured key. `target` none: every device (ff:ff:ff:ff:ff:ff). None when
// there is no 16-byte key.
elianContext* elianNew(const char* key, int keyLength, const unsigned char* target, unsigned int flags);
// Type 1 auth mode (1 byte), 2 SSID (at most 32 bytes), 3 password (at most 64), 127 custom data.
// 0, or -1 (nothing changed) for a longer value or another type.
int elianPut(elianContext* context, int type, const char* data, int length);
// Builds the frames and their lists and starts the sender: 0; -1 when started before.
int elianStart(elianContext* context);
// Ends the sender and waits for its thread; at once when not running.
void elianStop(elianContext* context);
void elianDestroy(elianContext* context);

// Before elianStart: the datagrams go to `sink` (and the port given) instead of a socket.
void elianSetSink(elianContext* context, elianDatagramSink sink, uint16_t port);

// The frames and addresses on their own.
namespace elianFrames {
using Target = std::array<uint8_t, 6>;
std::vector<uint8_t> v1(const std::string& key, const Target& target, uint8_t authMode, const std::string& ssid,
                        const std::string& password);
std::vector<uint8_t> v2(const std::string& key, const Target& target, std::optional<uint8_t> authMode,
                        const std::string& ssid, const std::string& password, const std::string& custom);
std::vector<uint32_t> controlList(const Target& target);
std::vector<uint32_t> dataList(const std::vector<uint8_t>& frame);
}  // namespace elianFrames
