// The push-message operations of the cloud API.
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLOperation.h"
#include "sdk/Model/VLMessage.h"

namespace VLAPI {

// Each of the three token calls sends only the ticket and gives success no value.
void userBindiPhoneToken(const VLText& ticket, VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/user/ios_token", VLTokenMode::Placeholder, {VLRequired("ticket", ticket)}},
          VLEmptyReply(std::move(success)), failure);
}

void userCleariPhonePushWithTicket(const VLText& ticket, VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/user/ios_token_clear", VLTokenMode::Placeholder, {VLRequired("ticket", ticket)}},
          VLEmptyReply(std::move(success)), failure);
}

void userUnbindiPhoneToken(const VLText& ticket, VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/user/ios_token_del", VLTokenMode::Placeholder, {VLRequired("ticket", ticket)}},
          VLEmptyReply(std::move(success)), failure);
}

void messagePushListWithPage(long long page, VLRecordListBlock<VLMessage> success, VLErrorBlock failure) {
    // Pages below one are clamped, so 0 or -5 requests page 1 while 3 stays 3. The field goes
    // through VLAlways with a value that is always present.
    VLRun({"/msgpush/list", VLTokenMode::Placeholder, {VLAlways("page", VLInteger(page < 1 ? 1 : page))}},
          VLRecordListReply<VLMessage>(std::move(success)), failure);
}

}  // namespace VLAPI
