#pragma once
// Where the configuration reaches up the chain. VLAPIManager reads a token it has not cached from
// the token file, starts the single refresh when a token runs out and starts the app-store version
// check when the production server is chosen; the transport hands every reply to the pipeline's
// "10003" check. All four sit below what they call, so they are installed here, in the one unit
// that sees every side: on the configuration's first use (VLAPIManager::shareAPIManager, defined
// beside install()), whoever uses it first, and again by the SDK's start-up
// (VLAPI::initWithIsFormalServer) before it sets anything else.
//
// Nothing is installed while the library loads: code that nothing refers to is dropped by a static
// link without a word, and every use of the configuration refers to this.
//
// Threads: any; installing again replaces the functions with the same ones.
namespace VLConfigurationHooks {

void install();

}  // namespace VLConfigurationHooks
