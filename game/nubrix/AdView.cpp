/*
 * Mirrors a scene node's changes to the host's banner class through bannerCall, which takes a
 * method name, a JNI signature and matching arguments. The overridden setters tell the host first
 * and then update the node.
 */
#include "nubrix/AdView.h"

#include "host/Host.h"
#include "nubrix/AdMobHelperEnv.h"
#include "nubrix/NativeBridge.h"

namespace Nubrix {

namespace {

// One banner call: the guard gives the calling thread a JNI environment when a VM is there.
void bannerCall(const char* method, const char* signature, const host::Args& args = {}) {
    // Declared before the call so that the thread stays attached until host::call has returned.
    AdMobHelperEnv guard;
    const std::string& banner = host::bannerClass();
    if (banner.empty()) return;
    host::call(banner, method, signature, args);
}

}  // namespace

engine::Ptr<AdView> AdView::create(int bannerSize, const std::string& unitId) {
    return engine::makeRef<AdView>(bannerSize, unitId);
}

bool AdView::init(int bannerSize, const std::string& unitId) {
    if (!engine::Node::init()) return false;
    // The signature reads as an int and a String, returning void, and must agree with the
    // arguments in type and order.
    bannerCall("nativeInit", "(ILjava/lang/String;)V", {bannerSize, unitId});
    return true;
}

AdView::~AdView() {
    bannerCall("nativeDelete", "()V");
}

void AdView::setParent(engine::Node* parent) {
    bannerCall("nativeSetParent", "(I)V", {parent ? 1 : 0});
    engine::Node::setParent(parent);
}

void AdView::setVisible(bool visible) {
    bannerCall("nativeSetVisible", "(Z)V", {visible});
    engine::Node::setVisible(visible);
}

void AdView::setAlignment(int horizontal, int vertical) {
    horizontal_ = horizontal;
    vertical_ = vertical;
    bannerCall("nativeSetAlignment", "(II)V", {horizontal, vertical});
}

void AdView::loadAd() {
    bannerCall("nativeLoadAd", "()V");
}

void AdView::useLocation(int mode) {
    location_ = mode;
    bannerCall("nativeUseLocation", "(I)V", {mode});
}

// The alignment is set before the view is attached, and the ad is requested last.
void showAds(engine::Node* parent, int zOrder, bool top) {
    if (!parent) return;
    // Starts empty, so the id is a valid string even if nothing is written to it.
    char unitId[100] = "";
    getBundleString("AdMobId", unitId, sizeof unitId);
    engine::Ptr<AdView> view = AdView::create(0, unitId);
    view->setAlignment(0, top ? 1 : -1);
    parent->addChild(view, zOrder);
    view->loadAd();
}

}  // namespace Nubrix
