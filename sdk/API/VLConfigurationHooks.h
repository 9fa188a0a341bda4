#pragma once
// Where the configuration reaches up the chain. VLAPIManager reads a token it has not cached from
// the token file, starts the single refresh when a token runs out and starts the app-store version
// check when the production server is chosen; the transport hands every reply to the pipeline's
// "10003" check. All four sit below what they call, so the SDK's start-up
// (VLAPI::initWithIsFormalServer) installs them here, in the one unit that sees every side, before
// it sets anything else. Until then no token file is read, no refresh and no version check starts.
//
// Nothing is installed while the library loads: code that nothing refers to is dropped by a static
// link without a word.
//
// Threads: any; installing again replaces the functions with the same ones.
namespace VLConfigurationHooks {

void install();

}  // namespace VLConfigurationHooks
