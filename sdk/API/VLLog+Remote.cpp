/*
 * Sends log lines to the platform and reads the switch that allows it, both through the signed
 * pipeline. getLogSwitch sets the manager's isNode flag, and saveLog checks that flag before it
 * sends anything.
 */
#include "sdk/API/VLLog+Remote.h"

#include "sdk/API/VLIOTTool.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Model/VLResultCode.h"
#include "sdk/Tool/VLLog.h"

namespace VLLog {

void saveLog(const std::string& text) {
    log("%s", text.c_str());
    auto manager = VLAPIManager::shareAPIManager();
    if (!manager->isNode()) return;
    VLParameters parameters{{"log", redact(text)}};
    auto token = manager->token();
    // The empty value only asks the pipeline to put in the held token. It is added only when a
    // token is held, so the post never fails for want of one.
    if (token && !token->empty()) parameters["token"] = "";
    VLIOTTool::postWithURL("/appnode/save", parameters, nullptr, nullptr);
}

void getLogSwitch(std::function<void(bool)> block) {
    VLIOTTool::postWithURL(
        "/appnode/switch", VLParameters{},
        [block](const std::shared_ptr<VLResult>& result) {
            bool on = result->result_code == VLResultCode::Success;
            VLAPIManager::shareAPIManager()->setIsNode(on);
            if (block) block(on);
        },
        [block](const platform::Error&) {
            // Any failure, including a transport error, turns remote logging off.
            VLAPIManager::shareAPIManager()->setIsNode(false);
            if (block) block(false);
        });
}

}  // namespace VLLog
