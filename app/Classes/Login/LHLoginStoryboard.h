#pragma once
// The "Login" storyboard: its scenes "loginVC" (the sign-in screen) and "registerVC" (registration
// and password reset), laid out in code.
namespace LHLoginStoryboard {

// Registers the scenes once per process; later calls leave what is registered alone.
void registerScenes();

}  // namespace LHLoginStoryboard
