// Sign-in, token refresh, SMS tickets, registration and password reset.
#include <cstdio>

#include "localcloud/cloud/Api.h"
#include "localcloud/cloud/CloudConfig.h"
#include "localcloud/cloud/Store.h"
#include "localcloud/common/Hashing.h"
#include "localcloud/common/LogText.h"

namespace localcloud {

namespace {
constexpr int kTicketRegister = 1;
constexpr int kTicketReset = 2;

nlohmann::json tokenData(const Token& token, const CloudConfig& config) {
    return {{"access_token", token.token},
            {"expires_in", std::to_string(config.tokenLifetime)},
            {"user_id", std::to_string(token.accountId)}};
}

bool isMd5Text(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Every account password arrives as the MD5 text of what the user typed; the store keeps a salted
// slow hash of that text, never the text itself.
PasswordHash passwordFrom(const std::string& md5Text) {
    std::string lower = md5Text;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return PasswordHash::make(lower);
}

// Checks the new password's form, the ticket and its code; on success the ticket is used up.
std::optional<ApiReply> redeemTicket(Store& store, const CloudConfig& config, const ApiRequest& r, int type,
                                     SmsTicket& out) {
    if (auto missing = requireParameters(r, {"password", "ticket", "valid_code"})) return missing;
    if (!isMd5Text(*r.get("password"))) return ApiReply::fail(result::kBadParameter, "password");
    const std::string& ticketId = *r.get("ticket");
    const std::string& code = *r.get("valid_code");
    auto ticket = store.ticket(ticketId);
    if (!ticket || ticket->used || ticket->type != type || store.now() >= ticket->expiresAt ||
        ticket->attempts >= config.smsAttempts) {
        return ApiReply::fail(result::kTicketInvalid, "消息验证错误");
    }
    if (!constantTimeEquals(ticket->code, code)) {
        store.countTicketAttempt(ticketId);
        return ApiReply::fail(result::kCodeWrong, "验证码错误");
    }
    store.useTicket(ticketId);
    out = *ticket;
    return std::nullopt;
}
}  // namespace

void addAccountRoutes(ApiRoutes& routes, ApiContext& c) {
    routes["/user/login"] = {TokenMode::None, [&c](const ApiRequest& r) {
                                 if (auto missing = requireParameters(r, {"account", "password"})) return *missing;
                                 auto account = c.store.accountByMobile(*r.get("account"));
                                 std::string password = *r.get("password");
                                 for (auto& ch : password)
                                     ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                                 if (!account || !account->password.verify(password)) {
                                     return ApiReply::fail(result::kWrongPassword, "帐号或密码错误");
                                 }
                                 Token token =
                                     c.store.issueToken(account->id, c.config.tokenLifetime, c.config.refreshWindow);
                                 return ApiReply::ok(tokenData(token, c.config));
                             }};

    routes["/user/refresh_token"] = {TokenMode::Refresh, [&c](const ApiRequest& r) {
                                         // The old token keeps working until it expires (the push channel stays signed
                                         // in with it) but cannot be refreshed a second time.
                                         Token token = c.store.issueToken(*r.accountId, c.config.tokenLifetime,
                                                                          c.config.refreshWindow);
                                         c.store.supersedeToken(r.token);
                                         return ApiReply::ok(tokenData(token, c.config));
                                     }};

    routes["/common/message_valid"] = {
        TokenMode::None, [&c](const ApiRequest& r) {
            if (auto missing = requireParameters(r, {"mobile", "area_code", "type"})) return *missing;
            const std::string& mobile = *r.get("mobile");
            if (mobile.empty() || mobile.size() > 20 || mobile.find_first_not_of("0123456789") != std::string::npos) {
                return ApiReply::fail(result::kBadParameter, "手机号码格式错误");
            }
            int type = std::atoi(r.get("type")->c_str());
            bool exists = c.store.accountByMobile(mobile).has_value();
            if (type == kTicketRegister && exists)
                return ApiReply::fail(result::kMobileExists, "此手机号已经存在，请更换手机号");
            if (type == kTicketReset && !exists) return ApiReply::fail(result::kMobileUnknown, "手机号码不存在");
            std::int64_t now = c.store.now();
            if (auto last = c.store.latestTicketFor(mobile); last && now - last->created < c.config.smsInterval) {
                return ApiReply::fail(result::kSmsTooOften, "获取验证码太频繁，请稍候再试");
            }
            SmsTicket ticket{
                randomHex(16), mobile, *r.get("area_code"), type, randomDigits(6), now, now + c.config.smsLifetime, 0,
                false};
            c.store.saveTicket(ticket);
            // There is no SMS gateway here: the code goes to the cloud's log (and the local test endpoint).
            std::printf("localcloud: SMS code for +%s %s: %s\n", logText(ticket.areaCode).c_str(), mobile.c_str(),
                        ticket.code.c_str());
            std::fflush(stdout);
            return ApiReply::ok(nlohmann::json{{"ticket", ticket.ticket}});
        }};

    routes["/user/register_mobile"] = {
        TokenMode::None, [&c](const ApiRequest& r) {
            SmsTicket ticket;
            if (auto refused = redeemTicket(c.store, c.config, r, kTicketRegister, ticket)) return *refused;
            if (c.store.accountByMobile(ticket.mobile)) {
                return ApiReply::fail(result::kMobileExists, "此手机号已经存在，请更换手机号");
            }
            Account account;
            account.mobile = ticket.mobile;
            account.areaCode = ticket.areaCode;
            if (const auto* email = r.get("email"); email && email->find('@') != std::string::npos)
                account.email = *email;
            account.password = passwordFrom(*r.get("password"));
            account.userDigit = randomDigits(8);
            c.store.createAccount(account);
            return ApiReply::ok(nlohmann::json{{"user_digit", account.userDigit}});
        }};

    routes["/user/forgotpwd_mobile"] = {TokenMode::None, [&c](const ApiRequest& r) {
                                            SmsTicket ticket;
                                            if (auto refused = redeemTicket(c.store, c.config, r, kTicketReset, ticket))
                                                return *refused;
                                            auto account = c.store.accountByMobile(ticket.mobile);
                                            if (!account)
                                                return ApiReply::fail(result::kMobileUnknown, "手机号码不存在");
                                            c.store.setPassword(account->id, passwordFrom(*r.get("password")));
                                            // Sessions signed in with the old password end with it (the push channel
                                            // included).
                                            c.store.revokeTokensOf(account->id);
                                            return ApiReply::ok();
                                        }};
}

}  // namespace localcloud
