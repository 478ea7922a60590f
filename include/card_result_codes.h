/* Result codes of the citizen-card libraries (cardapp and readerdrv).
 *
 * Every entry point returns a signed 32-bit result: 0, a positive count or a
 * device handle on success, a negative code on failure. CardGetErrMessage
 * turns any code into a one-line message; docs/result-codes.md lists every
 * code with what went wrong and what to try.
 *
 * Classes of negative codes:
 *   the named codes below                 a fixed message each
 *   CARD_ENCRYPTOR_FIRST..LAST            failure reported by an encryption machine
 *   -(SW1*256+SW2) - CARD_CONTACTLESS_STATUS_BASE   status word of a contactless card
 *   -(SW1*256+SW2) - CARD_CONTACT_STATUS_BASE       status word of a card in a contact slot
 *   anything else                          unrecognised */
#ifndef CARD_RESULT_CODES_H
#define CARD_RESULT_CODES_H

#define CARD_OK 0

#define CARD_E_OPEN_READER (-200001)                /* 打开读卡器端口错误 */
#define CARD_E_CLOSE_READER (-200002)               /* 关闭读卡器端口错误 */
#define CARD_E_LOAD_KEY (-200003)                   /* 下载密钥错误 */
#define CARD_E_REQUEST (-200004)                    /* 卡请求错误 */
#define CARD_E_SELECT (-200005)                     /* 选择卡片错误 */
#define CARD_E_SEARCH_CARD (-200006)                /* 寻卡错误 */
#define CARD_E_SECTOR_KEY (-200007)                 /* 验证扇区密码错误 */
#define CARD_E_READ_BLOCK (-200008)                 /* 读块数据错误 */
#define CARD_E_WRITE_BLOCK (-200009)                /* 写块数据错误 */
#define CARD_E_RESET_RF (-200010)                   /* 复位射频模块错误 */
#define CARD_E_ANTICOLLISION (-200011)              /* 防冲突错误 */
#define CARD_E_HALT (-200012)                       /* 中止卡片错误 */
#define CARD_E_CPU_RESET (-200013)                  /* CPU卡复位错误 */
#define CARD_E_CPU_EXCHANGE (-200014)               /* CPU卡通讯错误 */
#define CARD_E_INIT_VALUE (-200015)                 /* 初始化块值错误 */
#define CARD_E_READ_VALUE (-200016)                 /* 钱包读值错误 */
#define CARD_E_INCREMENT (-200017)                  /* 钱包增值错误 */
#define CARD_E_DECREMENT (-200018)                  /* 钱包减值错误 */
#define CARD_E_RESTORE (-200019)                    /* 块值回传错误 */
#define CARD_E_TRANSFER (-200020)                   /* 块值传送错误 */
#define CARD_E_BLOCK_CHECKSUM (-200021)             /* 块校验值校验错误 */
#define CARD_E_CARD_TYPE (-200022)                  /* 卡片类型不对 */
#define CARD_E_CPU_NOT_INSERTED (-200023)           /* CPU卡片尚未插入 */
#define CARD_E_CPU_NOT_REMOVED (-200024)            /* CPU卡片尚未取出 */
#define CARD_E_CPU_NO_ANSWER (-200025)              /* CPU卡片无应答 */
#define CARD_E_CPU_UNSUPPORTED (-200026)            /* CPU卡不支持该命令 */
#define CARD_E_CPU_COMMAND_LENGTH (-200027)         /* CPU卡命令长度错误 */
#define CARD_E_CPU_COMMAND_PARAMETER (-200028)      /* CPU卡命令参数错误 */
#define CARD_E_CPU_ACCESS (-200029)                 /* CPU卡访问权限不满足 */
#define CARD_E_CPU_CHECKSUM (-200030)               /* CPU卡信息校验和出错 */
#define CARD_E_CITY_CODE (-200031)                  /* 城市代码不符 */
#define CARD_E_CARD_NUMBER (-200033)                /* 卡号不符 */
#define CARD_E_CARD_CHECK_CODE (-200034)            /* 卡验证码错误 */
#define CARD_E_CARD_NOT_ENABLED (-200035)           /* 卡未启用 */
#define CARD_E_CARD_DISABLED (-200036)              /* 卡已停用 */
#define CARD_E_CARD_BLOCKLISTED (-200037)           /* 该卡为黑名单卡 */
#define CARD_E_CARD_EXPIRED (-200038)               /* 该卡已过有效期 */
#define CARD_E_PURSE_BALANCE (-200039)              /* 钱包扣款余额不足 */
#define CARD_E_PURSE_LIMIT (-200040)                /* 卡内金额加上充值额大于限额 */
#define CARD_E_CARD_STATE (-200041)                 /* 卡状态异常，无法恢复 */
#define CARD_E_CPU_COMMUNICATION_SETTING (-200042)  /* 设置CPU通讯参数错误 */
#define CARD_E_RF_RESET (-200043)                   /* 射频模块复位错误 */
#define CARD_E_CPU_PARAMETER (-200044)              /* 设置CPU卡的参数错误 */
#define CARD_E_READER_CARD_TYPE (-200045)           /* 设置读卡器卡片类型错误 */
#define CARD_E_UPDATE_MAC (-200050)                 /* 修改信息MAC错误 */
#define CARD_E_SECURITY_CODE (-200051)              /* 卡认证安全码认证错误 */
#define CARD_E_MAC1 (-200052)                       /* 验证MAC1错误 */
#define CARD_E_MAC2 (-200053)                       /* 验证MAC2错误 */
#define CARD_E_MONTHLY_TICKET (-200054)             /* 交易周期内月票可用余额大于卡余额 */
#define CARD_E_PAD_WORK_KEY (-200059)               /* 密码键盘下载工作密钥错误 */
#define CARD_E_PAD_INPUT (-200060)                  /* 密码键盘输入错误 */
#define CARD_E_PAD_TIMEOUT (-200061)                /* 密码键盘输入超时 */
#define CARD_E_PAD_CANCELLED (-200062)              /* 密码键盘输入取消 */
#define CARD_E_PURSE_PIN_1_LEFT (-200063)           /* 小额支付公共钱包个人密码认证失败，只允许一次出错机会 */
#define CARD_E_PURSE_PIN_2_LEFT (-200064)           /* …只允许两次出错机会 */
#define CARD_E_PURSE_PIN_3_LEFT (-200065)           /* …只允许三次出错机会 */
#define CARD_E_PURSE_PIN_4_LEFT (-200066)           /* …只允许四次出错机会 */
#define CARD_E_PURSE_PIN_5_LEFT (-200067)           /* …只允许五次出错机会 */
#define CARD_E_PURSE_PIN_LOCKED (-200068)           /* 小额支付公共钱包个人密码已经锁定 */
#define CARD_E_SOCIAL_PIN_1_LEFT (-200069)          /* 社保个人密码认证失败，只允许一次出错机会 */
#define CARD_E_SOCIAL_PIN_2_LEFT (-200070)          /* …只允许两次出错机会 */
#define CARD_E_SOCIAL_PIN_3_LEFT (-200071)          /* …只允许三次出错机会 */
#define CARD_E_SOCIAL_PIN_4_LEFT (-200072)          /* …只允许四次出错机会 */
#define CARD_E_SOCIAL_PIN_5_LEFT (-200073)          /* …只允许五次出错机会 */
#define CARD_E_SOCIAL_PIN_LOCKED (-200074)          /* 社保个人密码已经锁定 */
#define CARD_E_PIN_LENGTH (-200075)                 /* 输入个人密码长度错误 */
#define CARD_E_CITY_PSAM_RESET (-200088)            /* 住建PSAM卡复位错误 */
#define CARD_E_SOCIAL_PSAM_RESET (-200089)          /* 社保PSAM卡复位错误 */
#define CARD_E_ID_CARD (-200090)                    /* 读取身份证信息错误 */
#define CARD_E_PARK_INFO (-200091)                  /* 不是合法的公园信息 */
#define CARD_E_TRANSACTION_UNSUPPORTED (-200096)    /* 不支持该交易 */
#define CARD_E_ENCRYPTOR_UNREACHABLE (-200098)      /* 加密机连接不上 */
#define CARD_E_BAD_PARAMETER (-200099)              /* 交易参数错误 */
#define CARD_E_LIBRARY_LOAD (-200100)               /* 动态库加载错误 */
#define CARD_E_TRANSPORT_CARD_FILE (-200101)        /* 打开交通卡制卡文件错误 */
#define CARD_E_QR (-200102)                         /* 读取二维码信息错误 */
#define CARD_E_CARD_UPGRADE (-200103)               /* Tavo卡片升级错误 */
#define CARD_E_HTTP_DATA (-200104)                  /* 解析http数据错误 */
#define CARD_E_BANK_CARD_NUMBER (-200106)           /* 解析银行卡号数据错误 */
#define CARD_E_JSON (-200107)                       /* 不是正确的json串 */
#define CARD_E_CAMERA_COUNT (-200200)               /* 枚举高拍仪视频设备数量错误 */
#define CARD_E_CAMERA_CONNECT (-200201)             /* 建立视频链接错误 */
#define CARD_E_CAMERA_COLOUR_SPACE (-200202)        /* 设置摄像头颜色压缩空间错误 */
#define CARD_E_CAMERA_RESOLUTION (-200203)          /* 设置视频输入的分辨率错误 */
#define CARD_E_CAMERA_PREVIEW_START (-200204)       /* 启用照片预览错误 */
#define CARD_E_CAMERA_PREVIEW_STOP (-200205)        /* 停止照片预览错误 */
#define CARD_E_CAMERA_AUTO_CROP (-200206)           /* 设置照片自动裁边功能错误 */
#define CARD_E_CAMERA_COMPRESSION (-200207)         /* 设置拍照的压缩比错误 */
#define CARD_E_CAMERA_ROTATION (-200208)            /* 设置视频的旋转角度错误 */
#define CARD_E_CAMERA_DPI (-200209)                 /* 设置拍照图片的DPI值错误 */
#define CARD_E_CAMERA_BIT_DEPTH (-200210)           /* 设置拍照图片位数错误 */
#define CARD_E_CAMERA_CAPTURE (-200211)             /* 执行拍照错误 */
#define CARD_E_CAMERA_PREVIEW_AREA (-200212)        /* 设置视频的输出预览区错误 */
#define CARD_E_CAMERA_INIT (-200213)                /* 初始化高拍仪库环境错误 */
#define CARD_E_PHOTO_BASE64 (-200214)               /* 照片转换成base64错误 */
#define CARD_E_PHOTO_UPLOAD (-200215)               /* 照片上传到应用服务器错误 */

/* Returned by the reader driver's PIN-pad main-key download; it has no
 * message of its own, so CardGetErrMessage gives the unrecognised text. */
#define CARD_E_PAD_MAIN_KEY (-200058)

/* Calls into one library are serialised: a call from another thread waits
 * until the running call has returned. A call made on the thread that is
 * already inside a call of the same library (a window procedure run by the
 * driver's message pump) would wait for itself, so it is refused at once with
 * the catalogue's -200096 and nothing of the running call is disturbed. */
#define CARD_E_NESTED_CALL CARD_E_TRANSACTION_UNSUPPORTED

/* Failures reported by an encryption machine: one message for the range. */
#define CARD_ENCRYPTOR_FIRST (-209997)
#define CARD_ENCRYPTOR_LAST (-200216)

/* A card's status word SW1 SW2 (other than 90 00) comes back as
 * -(SW1 * 256 + SW2) minus the base of the interface it was sent on. */
#define CARD_CONTACTLESS_STATUS_BASE 200000
#define CARD_CONTACT_STATUS_BASE 300000

#endif /* CARD_RESULT_CODES_H */
