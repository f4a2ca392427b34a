// The keys of the static text table (MXStaticData, "XML/mx_static_data_en.plist"), in one place so that a
// screen never spells a key by hand. The three target-mode tutorial constants share one key: the table has a
// single tutorial picture for that mode.
#pragma once

namespace MXStaticKey {

// The strings are matched byte for byte, case included, against the language's table and then the
// English one. A key found in neither gives "" from stringFromKey, with no log line from the
// getter, so a new key belongs at least in the English file. Being inline, each constant is one
// object shared by all the sources that include this header.
inline constexpr const char* kLbShop = "lb_shop";
inline constexpr const char* kLbTargetmode = "lb_targetmode";
inline constexpr const char* kLbDefensemode = "lb_defensemode";
inline constexpr const char* kLbCollection = "lb_collection";
inline constexpr const char* kLbHelp = "lb_help";
inline constexpr const char* kLbSetting = "lb_setting";
inline constexpr const char* kAlertTitleNotEnoughCocoa = "alert_title_not_enough_cocoa";
inline constexpr const char* kAlertTextEncourageBuy = "alert_text_encourage_buy";
inline constexpr const char* kAlertLbWarningDeductCocoa = "alert_lb_warning_deduct_cocoa";
inline constexpr const char* kAlertTitleFailedRedeem = "alert_title_failed_redeem";
inline constexpr const char* kAlertMessageFailedRedeem = "alert_message_failed_redeem";
// The spelling "navigatoe" is part of the key. Changing the string here without changing the table
// entries would make the lookup miss and the text come out empty.
inline constexpr const char* kTopNavigatoeBack = "top_navigatoe_back";
inline constexpr const char* kBtnBackMenu = "btn_back_menu";
inline constexpr const char* kBtnReplay = "btn_replay";
inline constexpr const char* kPageControlNext = "page_control_next";
// This key, btn_back_menu and top_navigatoe_back are three separate entries. A change to the text
// of one leaves the other two as they were.
inline constexpr const char* kPageControlBack = "page_control_back";
inline constexpr const char* kPanelPause = "panel_pause";
inline constexpr const char* kPanelLbLife = "panel_lb_life";
inline constexpr const char* kAlertLbCheckCocoa = "alert_lb_check_cocoa";
inline constexpr const char* kResultLbTarScore = "result_lb_tar_score";
inline constexpr const char* kResultLbIngameScore = "result_lb_ingame_score";
inline constexpr const char* kStageSelImgTitle = "stage_sel_img_title";
inline constexpr const char* kTutorImgTar01 = "tutor_img_tar_01";
// Looking this up gives the value of tutor_img_tar_01, so an edit to that one entry shows through
// all three constants. kAll therefore holds 53 entries but only 51 different strings, and a loop
// over it meets this key three times.
inline constexpr const char* kTutorImgTar02 = "tutor_img_tar_01";
inline constexpr const char* kTutorImgTar03 = "tutor_img_tar_01";
inline constexpr const char* kTutorImgDef01 = "tutor_img_def_01";
inline constexpr const char* kMenuImgBtnTarget = "menu_img_btn_target";
inline constexpr const char* kMenuImgBtnDefense = "menu_img_btn_defense";
inline constexpr const char* kMenuImgBtnShop = "menu_img_btn_shop";
inline constexpr const char* kMenuImgBtnCollection = "menu_img_btn_collection";
inline constexpr const char* kMenuImgBtnHelp = "menu_img_btn_help";
inline constexpr const char* kMenuImgBtnSetting = "menu_img_btn_setting";
// "titile" is the key's spelling here and in the collection, help and setting picture keys, while
// the help label keys below use "title". A search for one spelling does not find the other.
inline constexpr const char* kShopImgTitile = "shop_img_titile";
inline constexpr const char* kShopImgFreeCocoa = "shop_img_free_cocoa";
inline constexpr const char* kShopImgRedeemCode = "shop_img_redeem_code";
// A key carries no type; the getter called decides how the value is read. A value of "Shop" would
// give 0 from intFromKey and true from booleanFromKey.
inline constexpr const char* kShopLbYour = "shop_lb_your";
inline constexpr const char* kShopLbCurrent = "shop_lb_current";
inline constexpr const char* kShopLbCocoa = "shop_lb_cocoa";
inline constexpr const char* kCollectionImgTitile = "collection_img_titile";
inline constexpr const char* kHelpImgTitile = "help_img_titile";
inline constexpr const char* kHelpLbGoTitle = "help_lb_go_title";
inline constexpr const char* kHelpLbGoText = "help_lb_go_text";
inline constexpr const char* kHelpLbGmTitle = "help_lb_gm_title";
inline constexpr const char* kHelpLbGmText = "help_lb_gm_text";
// The two digits belong to the key: a name built with "itm1" instead of "itm01" would find
// nothing.
inline constexpr const char* kHelpLbItm01Title = "help_lb_itm01_title";
inline constexpr const char* kHelpLbItm01Text = "help_lb_itm01_text";
inline constexpr const char* kHelpLbItm02Title = "help_lb_itm02_title";
inline constexpr const char* kHelpLbItm02Text = "help_lb_itm02_text";
inline constexpr const char* kHelpLbAboutTitle = "help_lb_about_title";
inline constexpr const char* kHelpLbAboutText = "help_lb_about_text";
inline constexpr const char* kSettingImgTitile = "setting_img_titile";
inline constexpr const char* kSettingLbLan = "setting_lb_lan";
// A constant added to this list does not enter kAll by itself. It must be listed there too, or a
// check that loops over kAll passes it by.
inline constexpr const char* kSettingLbSound = "setting_lb_sound";

// Every constant above, in declaration order (the data checks look each one up).
inline constexpr const char* kAll[] = {
    kLbShop,
    kLbTargetmode,
    kLbDefensemode,
    kLbCollection,
    kLbHelp,
    kLbSetting,
    kAlertTitleNotEnoughCocoa,
    kAlertTextEncourageBuy,
    kAlertLbWarningDeductCocoa,
    kAlertTitleFailedRedeem,
    kAlertMessageFailedRedeem,
    kTopNavigatoeBack,
    kBtnBackMenu,
    kBtnReplay,
    kPageControlNext,
    kPageControlBack,
    kPanelPause,
    kPanelLbLife,
    kAlertLbCheckCocoa,
    kResultLbTarScore,
    kResultLbIngameScore,
    kStageSelImgTitle,
    kTutorImgTar01,
    kTutorImgTar02,
    kTutorImgTar03,
    kTutorImgDef01,
    kMenuImgBtnTarget,
    kMenuImgBtnDefense,
    kMenuImgBtnShop,
    kMenuImgBtnCollection,
    kMenuImgBtnHelp,
    kMenuImgBtnSetting,
    kShopImgTitile,
    kShopImgFreeCocoa,
    kShopImgRedeemCode,
    kShopLbYour,
    kShopLbCurrent,
    kShopLbCocoa,
    kCollectionImgTitile,
    kHelpImgTitile,
    kHelpLbGoTitle,
    kHelpLbGoText,
    kHelpLbGmTitle,
    kHelpLbGmText,
    kHelpLbItm01Title,
    kHelpLbItm01Text,
    kHelpLbItm02Title,
    kHelpLbItm02Text,
    kHelpLbAboutTitle,
    kHelpLbAboutText,
    kSettingImgTitile,
    kSettingLbLan,
    kSettingLbSound,
};

}  // namespace MXStaticKey
