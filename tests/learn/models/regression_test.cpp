// Tests of the latent-vector regression learners: PLS, principal-component
// regression, kernel PLS and the principal-component analysis against
// scikit-learn on the nine NCI descriptors of rdkit-data's
// first_200.props.sdf (unscaled, CLOGP as response), the edge cases of
// learning, and the text and binary model bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "learn/models/kplsmachine.h"
#include "learn/models/pcrmachine.h"
#include "learn/models/regressionmachine.h"
#include "tests/learn/models/nci_data.h"

namespace regression_test {

using namespace SVM;

// Written by tools/learn/gen_pls_refs.py (scikit-learn 1.2.1).
const double kPlsWeights[9] = {
  0.019725370168314275, -0.18883188556743569, -0.05001634318495668, -0.32827847906233815,
  -0.29444022038223727, -0.059572262185600383, 0.053424299318655083, 0.083661178003495013,
  0.08955341838138936,
};
// Weights and bias belong together: a prediction is the sum of weight times descriptor over the
// nine columns, plus this bias, in the unscaled units of the data.
const double kPlsBias = -0.2822491627225987;
const double kPlsR2 = 0.67158789172151123;
// The error divides the squared sum by the 200 rows, without subtracting fitted parameters. The
// test has to use the same divisor to reach this number.
const double kPlsRmse = 1.5748131695241308;
// One value for each row, in the order in which the data loader returns the molecules. A change in
// that order would break the comparison although the model is right.
const double kPlsFitted[200] = {
  0.55700402679995298, 3.3181361492772128, -1.3124142526206866, -1.6090104754048871,
  1.67752522068414, 5.2007127300829472, 1.8835546846345892, 1.4537409962020726,
  -1.2839080782562515, 5.243173350591178, 2.4934954341821882, 1.1881986199953294,
  1.2274195300178179, 3.0558184524684613, 3.3079230465260157, 0.70790271508358771,
  6.5971945202557158, 6.7493979339101529, 2.225888959058377, 0.0074738868263937164,
  -0.24466319924345559, -0.28698676177631777, 2.4190660708436309, 2.4584998059080228,
  1.839118151148543, 8.2721641220859308, 3.2885560068275961, 0.19539123776144152,
  3.5817130640119306, -0.0043390516095027643, 1.4575104701006862, 2.0455449453175492,
  3.160731275559868, -0.58380490509583716, 0.12140480231758621, 2.4653316622402497,
  4.4047287635860393, 2.910478403191529, 3.3339458719447523, 3.3974779764656344,
  3.9774813114162155, -1.7886241444645097, 2.2499052032874736, 0.55514955045246284,
  6.8397372929544229, 4.6621419155799355, 2.9596393774087568, 4.0082169130745537,
  3.4369572774476111, 0.83865920212582079, 4.9701379598472784, 5.3489633333629669,
  0.20386752787355311, 1.8108565652997859, 3.9209843144550209, 4.1746387532929363,
  0.51940609079573052, 6.9431272631836514, 1.8908881127424828, 1.7337364719884301,
  4.7147526614392818, 5.1578997860564737, 4.2338266990199802, 5.1712298579983882,
  5.1244899092171377, 5.8580512757814187, 3.4250278169139374, 4.1936624385481993,
  5.3489633333629669, 4.0031977995631314, 3.6212679526798883, 3.1080975748424953,
  3.7136426777541356, 0.95236321359854492, 3.4435344773153096, 4.7848821133085293,
  4.3594097829759866, 9.3862996833811998, -0.10036122336975151, 1.7982150274896946,
  0.18654556711777026, 4.5445124321330166, 1.8174629967957467, 3.1291721724004162,
  1.2734888495100483, 1.2734888495100483, 4.9085919487598488, 3.6547394102600164,
  2.3371800470534447, 2.7909407610064649, 1.4330358948767894, 1.3795669809000133,
  4.2906481371528002, 1.5924154509720632, 1.2768821176412544, 1.3976160744557262,
  3.4241105108031675, 1.9509868750687742, 4.7871166659406175, 3.5109742403388604,
  0.99134077424083067, 4.1204605406744887, 4.121290523581326, 2.4424244936301638,
  1.441240770932239, 4.3691825759310072, 3.0306487788011167, 5.2706112950642776,
  1.4506862187338527, 2.3317310925166628, 0.71079465667269481, 3.5652414071341196,
  0.43481512301365632, 1.4409751321401258, 2.4471351412665943, 4.8739931216217958,
  5.1506785219283202, 8.0613796832388633, 5.2519885122306498, 2.7568449966331352,
  3.206744993324544, 1.7146094249529207, 2.4497203846594875, 3.0858076698792924,
  4.3266152887810643, 2.1550328320383074, 3.4914319030557381, 3.8170691870325468,
  3.9311695767031658, 1.0225724160823586, 2.9537620239735505, 0.0062506875780514726,
  0.90605068096086883, 1.4594214815739168, 0.90605068096086883, 5.0586214551051851,
  0.55746067457178916, -0.04983278478143971, -0.82247468262904766, 2.5394453002034076,
  0.75964202864924113, -0.11717631831354769, 1.4104628411001707, 0.12492057177233207,
  0.45839965699552687, 0.38081922550383718, -0.30372210610554662, -1.6380455249957069,
  0.80946190338171631, -0.024391890719852594, 3.2194379332266694, 7.3784891353376931,
  6.8272791483439548, 3.4169236020166731, 7.229462387309626, 5.4758256933840492,
  9.0836669085013355, 1.1674236185596307, 5.0743846174545748, 5.0743846174545748,
  3.3207479235289989, 2.6184335989361851, 0.49507698546451939, -1.3782525370830854,
  -2.2660684684677501, -1.0738785835215947, 1.7629128259536975, 0.73715185679450057,
  2.5412101438445829, 2.1877476581923472, 0.017396039021965848, 1.0363274289557651,
  0.15950908199297631, 0.33272367837786065, 2.4375175345998441, -0.48513765838681611,
  -0.48513765838681611, -0.48513765838681611, -0.72736855705941528, 0.2039168004700751,
  -2.1661051123258734, -0.98109415592789961, -0.98109415592789961, 1.9361274223385818,
  1.8059165334163827, 0.84601254811590487, 0.22275260522194973, 2.0008308320770163,
  1.7241454317704921, 0.60879970688056284, 1.6540680130994567, -1.1231169409737709,
  1.8144420961250161, 6.8591612594665659, -0.72239878204007146, 2.8486260548322808,
  2.8486260548322808, 2.7327449278269498, 2.2506817727126709, 1.7096475561705353,
};
const double kPcrWeights[9] = {
  0.020216145024361972, -0.034536619204463603, -0.0015571833572565496, -0.11399191182861738,
  -0.044729268863344676, -0.0028140621101211162, 0.038624636485333125, -0.086539079567783145,
  -0.097983784253219547,
};
// Belongs to the two-component fit of all nine descriptors, whereas the ratios and scores below
// come from an analysis of only eight columns. The two sets cannot be checked against each other.
const double kPcrBias = -1.1298986856456938;
// Shares of the total variance, largest first. They add up to 0.60976 + 0.25411 + 0.05968 =
// 0.92355, which the test also checks against the rounded 0.9236.
const double kPcaRatios[3] = {
  0.60975750929423178, 0.25411331083543054, 0.059683223884189229,
};
// Three components of 200 scores stand one after another, so component k of row i is at k * 200 +
// i. Row 5 of the second component, for example, is entry 205.
const double kPcaScores[600] = {
  -0.069401578729439889, 0.021121597254367529, 0.035105903334129503, -0.0058643027138439198,
  -0.057141608876309057, 0.017467832684299883, -0.031409108091450935, -0.016159369852040275,
  -0.025956653337943794, -0.040543973316121973, -0.052684005932383773, -0.042524341361302981,
  -0.060868190715716058, -0.0031773038041007771, -0.068116693207065815, -0.048718088311254105,
  0.15377193249716298, 0.040441547223831427, -0.020870433919977508, -0.007233216893505175,
  -0.043096186664627667, 0.024132925795762216, -0.038102276999088427, -0.052944092108347579,
  -0.047028697586285952, -0.0086535317916857975, -0.052944092108347579, 0.044334181954632242,
  -0.042419998632580766, -0.040025848783703112, -0.082915440591486408, 0.0028441558148071962,
  -0.051604105884840372, 0.00094435726427047296, -0.0064316692738512846, -0.074310440157016933,
  0.045548515872020086, 0.0072424469429438077, -0.035658885122622275, -0.0062118354746522435,
  -0.035635111888544325, 0.055356812753544912, -0.038138083209461535, -0.024056854787407076,
  -0.0049269499522787419, -0.036226251682629627, -0.054662410789469769, 0.022085012840195529,
  -0.008190507960400651, -0.053492164177594337, -0.023339335825040941, -0.020281030920411537,
  -0.052865218173135907, -0.054047497761306518, -0.010529557108144584, -0.035635111888544325,
  -0.056538436105928555, 0.010994497575861387, -0.041184355137795774, -0.039501842667046698,
  -0.0087816477544859547, 0.042727232464960969, -0.035635111888544325, -0.020281030920411537,
  0.09092904602442542, -0.0043358101581934426, 0.0029484985435294102, -0.0053919369716589043,
  -0.020281030920411537, -0.065058388302436418, -0.035635111888544325, 0.0052637744571954019,
  -0.008190507960400651, -0.044319797183117508, -0.035635111888544325, -0.00039908812188024084,
  -0.021644790377996694, 0.051610895188290491, -0.02711515969203647, 0.10335097486263398,
  -0.06027705092163075, -0.036226251682629627, 0.0063729547209689895, 0.00080696470036831659,
  0.0014803963572220435, 0.0014803963572220435, 0.0091422454934805518, -0.0062118354746522435,
  -0.0056206956805669389, 0.033288546018889822, -0.066958186852973153, 0.032776280160016179,
  -0.039952833522036678, -0.0050295558864816396, -0.0050295558864816396, -0.037511137205003126,
  -0.035635111888544325, -0.037511137205003126, -0.0037684435981860834, -0.013774496604264625,
  -0.030492337029982559, 0.025678606049783944, 0.061218492272934813, -0.03504397209445903,
  -0.014547116267764469, 0.074105408130523534, -0.055306914490169459, 0.11207410553443403,
  -0.053480131201299158, 0.082291907198008135, -0.053456357967221216, -0.052944092108347579,
  -0.013780490223943141, 0.054751287373219652, 0.12328306497038242, 0.34470922659516512,
  0.34470922659516512, 0.49093311580767224, 0.3122276452766436, -0.072946680699431804,
  -0.057001459937213707, 0.0089461849283594651, -0.061423524299428253, -0.018441622739217907,
  0.05924901232555782, -0.021686562235337929, 0.0014878665274692931, -0.053632104460907853,
  -0.057592599731299002, -0.060856157739420887, 0.023119723102840974, -0.009451620248696193,
  0.022438821275739988, 0.022438821275739988, 0.022438821275739988, 0.15000058737348473,
  -0.025987980804999589, -0.041933201567217672, -0.028455145915543663, 0.10247255773095015,
  -0.045683556640702658, -0.045683556640702658, -0.010066533276859442, -0.041992781011668742,
  -0.034775313268862386, -0.032796640783113964, -0.019354391341813094, 0.0852126701662069,
  -0.055435030452969623, 0.0081497920307816371, 0.040120803049862104, 0.023584442493558701,
  0.040120803049862104, 0.053690576537935006, 0.016799555749522261, 0.016799555749522261,
  0.016799555749522261, -0.026035527273155484, 0.0076392217313406077, 0.0076392217313406077,
  0.0076392217313406077, -0.010681446305022694, 0.088948209079511995, 0.047300769022862753,
  0.011860154869088554, -0.041389608241288275, -0.029738335878484571, -0.019945531135898396,
  0.082555411301528686, 0.069567852697832125, -0.041956974801295628, -0.045683556640702658,
  -0.045683556640702658, -0.029738335878484571, -0.020578001860302918, -0.0010343152214779543,
  -0.0010343152214779543, -0.0010343152214779543, -0.041365835007210319, -0.04198074803537357,
  0.066868228895765658, 0.012443740430196049, 0.012443740430196049, -0.013793115116266482,
  0.016274664998325309, -0.015615776526110885, -0.0011048668264635889, 0.01585892000653364,
  0.01585892000653364, 0.0072897257824372924, -0.085254197020717973, 0.1908152528617644,
  -0.070040264991680493, -0.0049269499522787419, -0.025456420455365343, -0.022157056236870337,
  -0.022157056236870337, 0.0072424469429438077, -0.053503904435377107, -0.047052470820363908,
  -0.026011449982432624, -0.046951624985591391, -0.14263104331786147, -0.11686144116571412,
  -0.066138562049648006, -0.10815177099925503, -0.048731307174244343, -0.08795935437832228,
  -0.082357459601799202, 0.080940579168684704, -0.021413985724323372, -0.028462414193669437,
  -0.049406611363186123, 0.093498312052116991, 0.024790786775839083, -0.06118785445272594,
  0.22638073877217785, 0.11161478453672097, 0.090707434821657371, -0.093771511666625007,
  -0.10433413301252095, -0.11602087866350859, 0.013406391723950042, 0.050407235390986675,
  0.010687043085504231, 0.11968599796869125, 0.050407235390986675, -0.068559101530644512,
  0.030810765316789133, -0.051600355149906893, -0.0073140447713723787, -0.019801676939177944,
  0.036052606758484415, -0.07736995730205419, -0.10875055174835617, -0.0079346534832174173,
  0.066751055111929178, 0.014628662467460883, 0.055425316158487697, 0.0521518105239566,
  0.062863782669468377, -0.14461151733417019, 0.0020191153894963841, -0.024789179238922938,
  0.10295404728222946, 0.063536205575845647, -0.012732361280656648, 0.0096564795918459272,
  0.052301929040874787, -0.018026016916884168, 0.034123946936707839, 0.082908914975848902,
  -0.0073111634888077624, -0.0059663176760532356, 0.069556184116795677, 0.062863782669468377,
  -0.062862175132552239, 0.11488829017125206, -0.0428170428261717, 0.0089352775110179711,
  0.052974351947252044, 0.16664349179100638, 0.062863782669468377, 0.082908914975848902,
  0.0793606021898937, 0.1022816243758522, 0.039471502571280626, 0.052253498404025073,
  0.082908914975848902, 0.073575754814980146, 0.062863782669468377, 0.014778780984379073,
  0.052301929040874787, -0.026757515046087137, 0.062863782669468377, 0.062711550587287918,
  0.089825077097370504, 0.051091590017361528, -0.073574147278064023, -0.00075220532744847343,
  -0.050079034269563387, 0.063536205575845647, -0.05714454719070082, 0.068805171285514069,
  -0.012885514817656351, -0.012885514817656351, 0.07219694283033716, 0.0521518105239566,
  0.051479387617579329, 0.10687816717914338, 0.016007474452103879, 0.049832191205726184,
  0.080268156262307433, 0.050806964711202073, 0.050806964711202073, 0.012733968817572773,
  0.062863782669468377, 0.012733968817572773, 0.094170734958494262, 0.042516299763989199,
  0.029387329579130244, 0.090897229323963172, 0.17775519325673353, 0.062191359763091113,
  0.048760038979133523, 0.14834293461759576, 0.060223023955926894, 0.11818461091480464,
  -0.014077207093411171, 0.0046162374962994959, -0.0066387405824305107, 0.050407235390986675,
  -0.016013470864973945, -0.027989283875671241, -0.03996509688636854, 0.00095416565746105509,
  0.00095416565746105509, -0.035677768316609501, -0.037118830236168229, -0.014850815604739038,
  0.0045218937952642467, -0.081266952930994979, -0.037346912122355219, -0.026308852813904136,
  0.026308566214533209, -0.053348737166710639, -0.0316292841805038, -0.026937290575942102,
  0.0051943167016415149, -0.045457801539713127, -0.052750877872428707, 0.0089381587935825936,
  0.047683577593589155, 0.047683577593589155, 0.047683577593589155, 0.20266525279361539,
  -0.0097621277000434284, -0.029134837100046704, -0.059219518645561742, 0.087602836500256812,
  -0.019841352924565542, -0.019841352924565542, 0.0021721151889791922, -0.04796057994548103,
  -0.049103493046785136, -0.04925361156370333, -0.090725569443672049, -0.18851941993366533,
  -0.0064886220655123164, -0.082461680226831313, 0.0081184515726531788, -0.010581834920972857,
  0.0081184515726531788, 0.072224486278011674, -0.042634852273652102, -0.042634852273652102,
  -0.042634852273652102, -0.024639060722004752, -0.029954544320976138, -0.029954544320976138,
  -0.029954544320976138, -0.0045939284156242127, -0.17619121028955656, -0.11396484974237697,
  -0.18666589583701021, -0.044684193028385298, -0.00046864352456226421, -0.090053146537294779,
  -0.090504847936009228, 0.0048449459381220425, -0.036573303611027376, -0.019841352924565542,
  -0.019841352924565542, -0.00046864352456226421, -0.013148951477238229, -0.077219838785136025,
  -0.077219838785136025, -0.077219838785136025, -0.03724572651740464, -0.044011770122008034,
  -0.17059727053929408, -0.10730452033065106, -0.10730452033065106, 0.018904065875441016,
  -0.064763291506654316, -0.10350871030666088, 0.0072880810991648101, 0.0089662045163749777,
  0.0089662045163749777, 0.02097408956267368, 0.010399363440513827, -0.20076032258073825,
  -0.040215960098017846, 0.10295404728222946, -0.029260293451855008, 0.032779101123953325,
  0.032779101123953325, 0.014628662467460883, -0.021515673604391838, 0.003248576574523555,
  0.05721894237583279, 0.016525473220225295, -0.040134698356150703, -0.021586319158002371,
  -0.0068210726746679986, -0.026204733020678474, 0.040146479374745837, -0.01335701217423288,
  -0.041897252501199057, 0.065032339795611169, -0.003102489239155513, 0.033905284750569975,
  0.045254843799817215, -0.030151710427559708, 0.052257748693071177, 0.082000715448626402,
  -0.24198723140944278, -0.078100276561176588, 0.041061462640113608, -0.06073705554725526,
  -0.045436128837799225, -0.13152862018772701, 0.01791761700388866, 0.063752338854198107,
  0.051301304565398054, 0.030201854153261681, 0.063752338854198107, -0.1014689708433059,
  0.06552269374877813, -0.024972363633191295, 0.044912063979730618, -0.022320929489383037,
  0.01762317830636875, -0.043520742831339526, -0.0043669915924746637, 0.10035317939112759,
  -0.095344084861381795, -0.059998764531187833, 0.0002079354851940108, -0.016912868638460817,
  0.02189810278031747, -0.11716745762079815, -0.015784989989818168, -0.020697439159242575,
  -0.021874062321223565, 0.017427263050721696, 0.0091718528003441688, 0.046377636406058499,
  -0.018634882410474153, 0.0061010925609523564, -0.0084393052764776266, 1.20202295469541e-05,
  0.044274539284254955, 0.035332859825063394, 0.030692208106428649, 0.02189810278031747,
  0.0096622067535111177, -0.060979472437521755, -0.012223875797259387, 0.0086540032628877397,
  -0.023105722140069923, -0.040739118072850342, 0.02189810278031747, 1.20202295469541e-05,
  -0.13955785940275145, -0.017403222591627788, 0.009296479508825093, -0.016438722842028582,
  1.20202295469541e-05, 0.060709074199095762, 0.02189810278031747, -0.061720778303201176,
  -0.018634882410474153, 0.044322880406821634, 0.02189810278031747, -0.031576270652441174,
  0.024451013482252856, -0.0063362081546740699, -0.029148764665267134, -0.15998908825075581,
  0.049725683529412992, 0.017427263050721696, -0.028825207851527219, -0.00094442389812615657,
  0.0021180637633228566, 0.0021180637633228566, -0.038798951189231344, -0.016912868638460817,
  -0.012442028908865047, -0.031304069810879881, 0.03950926085713926, -0.055252709110418803,
  0.069503179525206932, -0.0079711891792692696, -0.0079711891792692696, 0.022388456733484434,
  0.02189810278031747, 0.022388456733484434, -0.034622550157155478, -0.0079681743296573272,
  0.038356901473819094, -0.051743354280810311, -0.073651674687539415, 0.02636894250991325,
  0.020941658652644357, -0.099518243014738758, 0.091389262075977459, -0.1382808733109504,
  0.018113532259535721, -0.073752747186000361, 0.039803699554659178, 0.063752338854198107,
  0.13140225035470393, 0.20140915730149811, 0.27141606424829223, 0.17749339874560835,
  0.17749339874560835, 0.34371656078648255, 0.20785304465836205, 0.075914186138421699,
  0.058498943317246956, -0.0045629068481217103, 0.074486611063928274, 0.024207152750631126,
  -0.052828149535217125, -0.014453229685454837, 0.035999196458889909, 0.06154522282196126,
  0.054028103587651179, 0.05726728349840058, 0.010129613282078656, 0.0080164785674120553,
  -0.026814007074937422, -0.026814007074937422, -0.026814007074937422, -0.16613594964433534,
  0.020960881658991022, 0.038376124480165752, 0.016980395882562192, -0.13736471468391781,
  0.068761873659527517, 0.068761873659527517, -0.018144528457307185, -0.017016649808664536,
  0.041173291560314879, 0.042895305332328208, -0.012203030258982171, -0.05416389670213638,
  0.038081685782645855, 0.0026567588390564996, -0.022246485100208321, -0.0093020820086293452,
  -0.022246485100208321, -0.10949566703712964, 0.034322508959831299, 0.034322508959831299,
  0.034322508959831299, -0.022419452931255916, 0.008113160812545395, 0.008113160812545395,
  0.008113160812545395, -0.044305535482026426, -0.16371778546095064, -0.02716419199796357,
  -0.15565762638586575, -0.00053337038048539289, 0.051346630838352787, -0.016673869988577946,
  -0.1225381277775576, -0.039367289223863129, 0.016685957185042299, 0.068761873659527517,
  0.068761873659527517, 0.051346630838352787, 0.077555978985638693, -0.045242756603352891,
  -0.045242756603352891, -0.045242756603352891, 0.021156796914638076, -0.0050042101100811736,
  -0.12827276029183166, -0.066638485200956415, -0.066638485200956415, 0.033931388017178044,
  -0.087096992677233517, -0.052266507034884016, -0.034156676938666017, -0.0088762773347637724,
  -0.0088762773347637724, -0.030614785752453907, 0.096573866598676728, -0.19076087973722847,
  0.0093677680559912033, -0.021874062321223565, -0.02996105290024351, 0.00050237418271392048,
  0.00050237418271392048, -0.059998764531187833, -0.0035766350355877592, 0.029611137270274604,
};

URefPointer<VectorSet> rows(const std::vector<std::vector<double> >& x) { return nci_data::vectors(x); }

URefPointer<LabelSet> values(const std::vector<double>& y) { return nci_data::responses(y); }

// Bundles vectors and responses for a learner; here "record" means training data and not bytes.
// The label set is shared and not copied, so a caller that keeps its pointer to y can read the
// fitted responses from it after learning.
URefPointer<PredictionData> record(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& y) {
  return new PredictionData(x, y, nullptr);
}

// The cast is unchecked, so the caller must pass a RegressionLabelSet and no other kind of labels.
NumVector<double> predicted(const LabelSet* l) { return static_cast<const RegressionLabelSet*>(l)->predicted; }

// The model's predictions of x.
NumVector<double> predictions(const PredictionModel& m, const URefPointer<VectorSet>& x) {
  // Predicts into a new label set with one place for each vector, so the labels used for learning
  // stay untouched. A refused prediction gives a null vector, which is why callers check the size
  // before they index the result.
  URefPointer<LabelSet> l(new RegressionLabelSet(x->nofVectors));
  if (!m.predict(x, l)) return NumVector<double>();
  return predicted(l.get());
}

std::string text(const PredictionModel& m) {
  UOStrStream out;
  // A failed write gives an empty string, which a later fromText or prefix comparison then
  // reports.
  if (!m.write(&out)) return std::string();
  return std::string(out.str().c_str(), static_cast<size_t>(out.str().length()));
}

URefPointer<PredictionModel> fromText(const std::string& t) {
  return PredictionModel::createModel(KivString(t.c_str()));
}

URefPointer<PredictionModel> viaBinary(const PredictionModel& m) {
  OBinStream out;
  if (!m.writeBinary(&out)) return URefPointer<PredictionModel>();
  // The bytes are held in a local string that outlives the input stream, so the stream's data
  // stays valid until the model has been built. A failed write returns a null pointer.
  std::string b(out.c_str(), static_cast<size_t>(out.length()));
  IBinStream in(b.data(), static_cast<int64_t>(b.size()));
  return PredictionModel::createFromBinary(&in);
}

// Keeps the loaded table together with the objects made from it. y is the same label set that data
// refers to, so fitted responses appear in y after a learn.
struct Nci {
  nci_data::Data d;
  URefPointer<VectorSet> x;
  URefPointer<LabelSet> y;
  URefPointer<PredictionData> data;
};

Nci nci() {
  Nci n;
  // Loading does not stop the test when the data file is absent. It only leaves d.ok false, and
  // each test must assert that before relying on the rows.
  n.d = nci_data::load(false);
  n.x = rows(n.d.x);
  n.y = values(n.d.z);
  n.data = record(n.x, n.y);
  return n;
}

// A small well-conditioned fixture: y = 1 + 2 x0 - x1 + 0.5 x2 plus a wobble.
struct Small {
  std::vector<std::vector<double> > x;
  std::vector<double> y;
};

Small small() {
  Small s;
  for (int i = 0; i < 12; ++i) {
    // Two waves and a straight line give three independent columns, so the centred data has rank
    // 3, a number that the edge case tests count on.
    double a = std::sin(i * 1.3), b = std::cos(i * 0.7), c = 0.1 * i - 0.5;
    s.x.push_back({a, b, c});
    // Row 0 has a = 0, b = 1 and c = -0.5, so its response is 1 + 0 - 1 - 0.25 + 0 = -0.25. The
    // last term, at most 0.05 in size, keeps the responses from being an exact linear function.
    s.y.push_back(1 + 2 * a - b + 0.5 * c + 0.05 * std::sin(7.0 * i));
  }
  return s;
}

// Collects the progress calls in order. It is shared by the tests of this file, so each of them
// clears it before the call it wants to observe.
std::vector<std::pair<std::string, int> > calls;

// A free function with a global list, because the progress callback is passed as a plain function
// and has no place for state of its own.
int record_call(const char* t, int i) {
  calls.emplace_back(t, i);
  return 0;
}

TEST(PlsPeer, TwoLatentVectorsMatchPeer) {
  Nci n = nci();
  ASSERT_TRUE(n.d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  PLSRMachine m;
  ASSERT_TRUE(m.setMaxNofLatVecs(2));
  // The flag true asks the learner to store the fitted responses in the labels, from where they
  // are read through n.y below.
  URefPointer<PredictionModel> model = m.bareLearn(n.data, true);
  ASSERT_TRUE(model);
  EXPECT_EQ(m.nofLatentVectors(), 2);
  EXPECT_EQ(static_cast<RegressionModel*>(model.get())->nofLatVecs, 2);
  NumVector<double> w = model->linearWeights();
  ASSERT_EQ(w.size(), 9);
  for (int c = 0; c < 9; ++c) EXPECT_NEAR(w[c], kPlsWeights[c], 1e-8) << c;
  EXPECT_NEAR(model->linearBias(), kPlsBias, 1e-8);
  // These values were left by the learner itself. Further down the model predicts the same rows
  // from its weights, so two separate ways of computing the fit are held against one reference.
  NumVector<double> fit = predicted(n.y.get());
  ASSERT_EQ(fit.size(), 200);
  double sse = 0, sst = 0, mean = 0;
  // Adding z / 200 for each row gives the mean directly. It is needed for the total sum of
  // squares, against which the residual sum is set in R^2 = 1 - sse / sst.
  for (double z : n.d.z) mean += z / 200;
  for (int i = 0; i < 200; ++i) {
    EXPECT_NEAR(fit[i], kPlsFitted[i], 1e-8) << i;
    sse += (fit[i] - n.d.z[i]) * (fit[i] - n.d.z[i]);
    sst += (n.d.z[i] - mean) * (n.d.z[i] - mean);
  }
  EXPECT_NEAR(1 - sse / sst, kPlsR2, 1e-8);
  EXPECT_NEAR(std::sqrt(sse / 200), kPlsRmse, 1e-8);
  NumVector<double> p = predictions(*model, n.x);
  ASSERT_EQ(p.size(), 200);
  for (int i = 0; i < 200; ++i) EXPECT_NEAR(p[i], kPlsFitted[i], 1e-8) << i;

  URefPointer<PredictionModel> back = viaBinary(*model);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->modelType, PlsRegression);
  NumVector<double> b = predictions(*back, n.x);
  ASSERT_EQ(b.size(), 200);
  // The binary body stores the doubles in full, so equality is exact here and a tolerance would
  // hide a loss.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(b[i], p[i]) << i;
  // Six significant digits in the text form.
  URefPointer<PredictionModel> t = fromText(text(*model));
  ASSERT_TRUE(t) << text(*model);
  NumVector<double> tw = t->linearWeights();
  ASSERT_EQ(tw.size(), 9);
  // Rounding to six digits changes a number by at most 5 parts in a million, so a relative limit
  // of 1e-5 suffices. The first weight 0.01972537 is written as 0.0197254, which is off by 3e-8
  // where 2e-7 is allowed.
  for (int c = 0; c < 9; ++c) EXPECT_NEAR(tw[c], w[c], 1e-5 * std::fabs(w[c])) << c;
  EXPECT_NEAR(t->linearBias(), model->linearBias(), 1e-5 * std::fabs(model->linearBias()));
}

TEST(PlsPeer, ExplainedRatiosDescribeTheLastLearn) {
  Nci n = nci();
  ASSERT_TRUE(n.d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  PLSRMachine m;
  m.setMaxNofLatVecs(3);
  // The flag is false because only the ratios kept in the machine are of interest. They belong to
  // the most recent learn and would be replaced by another one.
  m.bareLearn(n.data, false);
  NumVector<double> x = m.getExplainedVarXRatios(), cx = m.getCumulExplainedVarXRatios();
  NumVector<double> y = m.getExplainedVarYRatios(), cy = m.getCumulExplainedVarYRatios();
  ASSERT_EQ(x.size(), 3);
  ASSERT_EQ(cy.size(), 3);
  // Entry k of the cumulative form is the sum of the single ratios from 0 to k, so the last entry
  // holds the share of the variance explained by the three vectors together.
  EXPECT_NEAR(cx[2], x[0] + x[1] + x[2], 1e-12);
  EXPECT_NEAR(cy[2], y[0] + y[1] + y[2], 1e-12);
  EXPECT_LE(cx[2], 1 + 1e-12);
  // The fit of two vectors explains R^2 of the response variance.
  EXPECT_NEAR(cy[1], kPlsR2, 1e-8);
}

TEST(KernelPlsPeer, DotKernelEqualsPls) {
  Nci n = nci();
  ASSERT_TRUE(n.d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  // With the dot product as kernel the method works in the original descriptor space, so it must
  // reach the PLS reference although it computes by way of a 200 by 200 kernel matrix.
  KPLSRMachine m(Kernel::createFromString(KivString("dot")));
  m.setMaxNofLatVecs(2);
  URefPointer<PredictionModel> model = m.bareLearn(n.data, true);
  ASSERT_TRUE(model);
  EXPECT_EQ(m.nofLatentVectors(), 2);
  NumVector<double> fit = predicted(n.y.get());
  ASSERT_EQ(fit.size(), 200);
  // The limit is absolute near zero and grows with the value: a fitted response of 9.386 may be
  // off by about 1.04e-5, one close to 0 by about 1e-6. A purely relative limit would be too
  // strict for the small responses.
  for (int i = 0; i < 200; ++i) EXPECT_NEAR(fit[i], kPlsFitted[i], 1e-6 * (1 + std::fabs(kPlsFitted[i]))) << i;
  NumVector<double> p = predictions(*model, n.x);
  ASSERT_EQ(p.size(), 200);
  for (int i = 0; i < 200; ++i) EXPECT_NEAR(p[i], kPlsFitted[i], 1e-6 * (1 + std::fabs(kPlsFitted[i]))) << i;
  URefPointer<PredictionModel> back = viaBinary(*model);
  ASSERT_TRUE(back);
  NumVector<double> b = predictions(*back, n.x);
  ASSERT_EQ(b.size(), 200);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(b[i], p[i]) << i;
}

TEST(PcrPeer, TwoComponentsEqualPcaAndLeastSquares) {
  Nci n = nci();
  ASSERT_TRUE(n.d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  PCRMachine m;
  m.setMaxNofLatVecs(2);
  // Learns with the flag false on purpose, because the check on the labels further down shows that
  // this machine stores the fitted responses anyway.
  URefPointer<PredictionModel> model = m.bareLearn(n.data, false);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->modelType, PcRegression);
  NumVector<double> w = model->linearWeights();
  ASSERT_EQ(w.size(), 9);
  for (int c = 0; c < 9; ++c) EXPECT_NEAR(w[c], kPcrWeights[c], 1e-6) << c;
  EXPECT_NEAR(model->linearBias(), kPcrBias, 1e-6);
  // The fitted responses go into the labels whatever the flag says.
  EXPECT_EQ(predicted(n.y.get()).size(), 200);
  URefPointer<PredictionModel> t = fromText(text(*model));
  ASSERT_TRUE(t);
  // Compares the first 20 characters, which end inside the word "Unknown". That is enough to fix
  // the type name "pc", the task and the start of the pattern type.
  EXPECT_EQ(text(*model).compare(0, 20, "{t|pc|regression|Unk"), 0);
}

UMatrix<double> countColumns(const nci_data::Data& d) {
  UMatrix<double> x(200, 8, 0.0);
  for (int i = 0; i < 200; ++i)
    for (int c = 0; c < 8; ++c) x.q(i, c) = d.x[i][c + 1];
  return x;
}

TEST(PcaPeer, CountColumnsMatchPeer) {
  nci_data::Data d = nci_data::load(false);
  ASSERT_TRUE(d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  UMatrix<double> x = countColumns(d);
  NumVector<double> ratios;
  GVector<NumVector<double> > loadings;
  // Called without a progress function. The scores are the return value, while ratios and loadings
  // are filled through pointers and must have one entry for each component.
  GVector<NumVector<double> > t = PCRMachine::calcPC(x, 3, 0, &ratios, nullptr, &loadings);
  ASSERT_EQ(t.size(), 3);
  ASSERT_EQ(ratios.size(), 3);
  ASSERT_EQ(loadings.size(), 3);
  double cum = 0, want = 0;
  for (int k = 0; k < 3; ++k) {
    cum += ratios[k];
    want += kPcaRatios[k];
    // The running sums are compared instead of the single ratios, so each step also carries the
    // deviations of the earlier components.
    EXPECT_NEAR(cum, want, 1e-9) << k;
    ASSERT_EQ(t[k].size(), 200);
    double dot = 0;
    for (int i = 0; i < 200; ++i) dot += t[k][i] * kPcaScores[k * 200 + i];
    // The direction of a principal component is arbitrary: negating scores and loadings describes
    // the same component. A negative dot product with the reference means that the component came
    // out the other way round, and the factor turns it back before the values are compared.
    double sign = dot < 0 ? -1 : 1;
    for (int i = 0; i < 200; ++i) EXPECT_NEAR(sign * t[k][i], kPcaScores[k * 200 + i], 1e-6) << k << " " << i;
  }
  EXPECT_NEAR(cum, 0.9236, 1e-4);
}

TEST(PcaPeer, TradeoffOutsideTheRangeGivesNothing) {
  nci_data::Data d = nci_data::load(false);
  ASSERT_TRUE(d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  for (double t : {1.5, -0.1}) {
    // calcPC changes the matrix that it is given, so each trade-off starts from a fresh one.
    // Otherwise the second pass could not show that its own call did the centring.
    UMatrix<double> x = countColumns(d);
    calls.clear();
    EXPECT_TRUE(PCRMachine::calcPC(x, 3, t, nullptr, record_call, nullptr).isEmpty()) << t;
    // The refusal comes before any progress is reported, so a caller never sees a header without
    // its closing call.
    EXPECT_TRUE(calls.empty()) << t;
    // The matrix form has centred its matrix already.
    double s = 0;
    // The sum of a centred column is 0 up to rounding. The check on one column records that a
    // refused call still leaves the caller's matrix altered.
    for (int i = 0; i < 200; ++i) s += x(i, 0);
    EXPECT_NEAR(s, 0, 1e-9);
  }
}

// The callback calls of calcPC on small matrices.
TEST(PcaCallbacks, ProgressValues) {
  struct Case {
    int rows, cols, maxComponents;
    double tradeoff;
    // The expected calls in order, text and number. The marker -2 is used for numbers that only
    // have to lie in a range.
    std::vector<std::pair<std::string, int> > want;  // -2: a percentage, any value
  };
  // Without a maximum below the column count the total is 100 and the dots carry percentages:
  // three columns give three dots although 5 components were allowed. With a maximum of 2 the
  // total is 2 and the dots carry the indices 0 and 1. A maximum of 0 gives only the header and
  // the closing call.
  const std::vector<Case> cases = {
      {10, 3, 5, 0, {{"PCA", 100}, {".", -2}, {".", -2}, {".", -2}, {"\n", -1}}},
      {10, 5, 2, 0, {{"PCA", 2}, {".", 0}, {".", 1}, {"\n", -1}}},
      {10, 5, 0, 0, {{"PCA", 0}, {"\n", -1}}},
  };
  for (const Case& c : cases) {
    UMatrix<double> x(c.rows, c.cols, 0.0);
    // The factor j + 1 gives the columns different frequencies and sizes, so the matrix has enough
    // independent directions for the expected number of components.
    for (int i = 0; i < c.rows; ++i)
      for (int j = 0; j < c.cols; ++j) x.q(i, j) = std::sin(1.0 + i * (j + 1) * 0.9) * (j + 1);
    calls.clear();
    NumVector<double> ratios;
    GVector<NumVector<double> > loadings;
    // The output list starts with an unrelated vector. The call has to replace it and not append
    // to it, which the size comparison and the null check for a maximum of 0 would reveal.
    loadings.append(NumVector<double>(3, 1.0));
    GVector<NumVector<double> > t = PCRMachine::calcPC(x, c.maxComponents, 0, &ratios, record_call, &loadings);
    // A wrong number of calls must stop the test here, because the loop uses the same index for
    // the expected list.
    ASSERT_EQ(calls.size(), c.want.size()) << c.maxComponents;
    int last = 0;
    for (size_t k = 0; k < calls.size(); ++k) {
      EXPECT_EQ(calls[k].first, c.want[k].first) << k;
      if (c.want[k].second == -2) {
        // Percentages may repeat but must not fall, and last carries the previous one from dot to
        // dot.
        EXPECT_GE(calls[k].second, last);
        EXPECT_LE(calls[k].second, 100);
        last = calls[k].second;
      } else {
        EXPECT_EQ(calls[k].second, c.want[k].second) << k;
      }
    }
    EXPECT_EQ(loadings.size(), t.size());
    if (c.maxComponents == 0) {
      EXPECT_TRUE(t.isNull());
      EXPECT_TRUE(loadings.isNull());
    }
  }
}

TEST(PcaCallbacks, VectorSetFormPreparesTheMatrixFirst) {
  Small s = small();
  URefPointer<VectorSet> x = rows(s.x);
  calls.clear();
  GVector<NumVector<double> > t = PCRMachine::calcPC(x.get(), 1, 0, nullptr, record_call, nullptr);
  ASSERT_EQ(t.size(), 1);
  // The first 12 + 2 calls are header, one dot for each row and closing call of the matrix
  // preparation. The other 3 are header, one dot and closing call of the analysis, so the second
  // header is found at index 14.
  ASSERT_EQ(calls.size(), 12u + 2 + 3);
  EXPECT_EQ(calls[0], std::make_pair(std::string("Preparing data matrix"), 12));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(calls[1 + i], std::make_pair(std::string("."), i));
  EXPECT_EQ(calls[13], std::make_pair(std::string("\n"), -1));
  EXPECT_EQ(calls[14], std::make_pair(std::string("PCA"), 1));
  EXPECT_EQ(calls[15], std::make_pair(std::string("."), 0));
  EXPECT_EQ(calls[16], std::make_pair(std::string("\n"), -1));
  CArrayPatternSet<NumVector<double> >* none = new CArrayPatternSet<NumVector<double> >(0);
  URefPointer<VectorSet> empty(none);
  // A set without vectors gives a null result, even with a maximum of 3 components.
  EXPECT_TRUE(PCRMachine::calcPC(empty.get(), 3, 0, nullptr, nullptr, nullptr).isNull());
}

TEST(RegressionMachine, SetTradeoff) {
  const std::vector<std::pair<double, bool> > cases = {{1.5, false}, {-0.1, false}, {0, true}, {1, true}};
  for (const auto& c : cases) {
    PLSRMachine m;
    // A value in the middle of the range makes it visible that a refused call keeps the old
    // setting and does not clamp to 0 or 1. Both ends of the range are themselves accepted.
    m.tradeoff = 0.25;
    EXPECT_EQ(m.setTradeoff(c.first), c.second) << c.first;
    EXPECT_EQ(m.tradeoff, c.second ? c.first : 0.25) << c.first;
  }
  PLSRMachine m;
  // At least one latent vector must be allowed, so 0 is refused instead of being read as "no
  // maximum".
  EXPECT_FALSE(m.setMaxNofLatVecs(0));
  // The default 6 has the bits 2 and 4 set. They switch on centring, which the edge case test
  // below turns off by clearing the same two bits.
  EXPECT_EQ(m.learnFlags, 6);
}

// Learning edge cases of the PLS and the component regression.
TEST(RegressionMachine, LearningEdgeCases) {
  Small s = small();
  double mean = 0;
  // Without latent vectors the best prediction is the mean of the responses, so this is the
  // expected value for a trade-off of 1.
  for (double y : s.y) mean += y / s.y.size();
  for (int pcr = 0; pcr < 2; ++pcr) {
    SCOPED_TRACE(pcr ? "pcr" : "pls");
    {  // trade-off 1: no latent vector, the mean is predicted
      PLSRMachine pls;
      PCRMachine pc;
      // The reference picks one of two machines through their base class. The cast on one side
      // gives both sides a common type without copying a machine. New machines in each block keep
      // the settings of one case out of the next.
      RegressionMachine& m = pcr ? static_cast<RegressionMachine&>(pc) : pls;
      m.setTradeoff(1);
      URefPointer<PredictionModel> model = m.bareLearn(record(rows(s.x), values(s.y)), true);
      EXPECT_EQ(m.nofLatentVectors(), 0);
      NumVector<double> p = predictions(*model, rows(s.x));
      for (int i = 0; i < p.size(); ++i) EXPECT_NEAR(p[i], mean, 1e-12);
    }
    {  // identical rows, different responses
      PLSRMachine pls;
      PCRMachine pc;
      RegressionMachine& m = pcr ? static_cast<RegressionMachine&>(pc) : pls;
      // Equal rows become zero after centring, so there is no direction to extract although the
      // responses differ. What remains is the mean (1 + 2 + 6) / 3 = 3 for each row.
      std::vector<std::vector<double> > x = {{1, 2}, {1, 2}, {1, 2}};
      URefPointer<PredictionModel> model = m.bareLearn(record(rows(x), values({1, 2, 6})), true);
      EXPECT_EQ(m.nofLatentVectors(), 0);
      NumVector<double> p = predictions(*model, rows(x));
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], 3, 1e-12);
    }
    {  // centring off: through the origin
      PLSRMachine pls;
      PCRMachine pc;
      RegressionMachine& m = pcr ? static_cast<RegressionMachine&>(pc) : pls;
      // Clearing the bits 2 and 4 turns the default 6 into 0, so neither inputs nor responses are
      // centred. The fit then passes through the origin, and the bias is exactly 0 and not merely
      // small.
      m.learnFlags &= ~6;
      URefPointer<PredictionModel> model = m.bareLearn(record(rows(s.x), values(s.y)), true);
      EXPECT_EQ(model->linearBias(), 0.0);
      EXPECT_EQ(m.nofLatentVectors(), 3);
    }
    {  // a maximum of 2 on data of rank 3
      PLSRMachine pls;
      PCRMachine pc;
      RegressionMachine& m = pcr ? static_cast<RegressionMachine&>(pc) : pls;
      // The data would allow three vectors, so finding 2 shows that the maximum ended the
      // extraction. The model has to report the same count as the machine.
      m.setMaxNofLatVecs(2);
      URefPointer<PredictionModel> model = m.bareLearn(record(rows(s.x), values(s.y)), true);
      EXPECT_EQ(m.nofLatentVectors(), 2);
      EXPECT_EQ(static_cast<RegressionModel*>(model.get())->nofLatVecs, 2);
    }
    {  // trade-off 0 and no maximum: ends at the rank of X
      PLSRMachine pls;
      PCRMachine pc;
      RegressionMachine& m = pcr ? static_cast<RegressionMachine&>(pc) : pls;
      // With the trade-off at 0 and no maximum set, only the data can end the extraction. After
      // three vectors nothing is left of the three columns.
      m.setTradeoff(0);
      URefPointer<PredictionModel> model = m.bareLearn(record(rows(s.x), values(s.y)), true);
      EXPECT_EQ(m.nofLatentVectors(), 3);
    }
  }
}

// Non-finite data used to keep the iterations from ever settling.
TEST(RegressionMachine, NonFiniteDataEndsTheExtraction) {
  Small s = small();
  for (double bad : {NAN, INFINITY}) {
    // Works on a copy, so the second pass has infinity as its only bad value and not the NaN of
    // the first as well.
    std::vector<std::vector<double> > x = s.x;
    x[3][1] = bad;
    PLSRMachine pls;
    pls.setTradeoff(0);
    // The returned model is not used. What matters is that the call returns at all and that no
    // latent vector was kept; one bad cell in row 3 is enough for that.
    pls.bareLearn(record(rows(x), values(s.y)), true);
    EXPECT_EQ(pls.nofLatentVectors(), 0) << bad;
    PCRMachine pc;
    pc.bareLearn(record(rows(x), values(s.y)), true);
    EXPECT_EQ(pc.nofLatentVectors(), 0) << bad;
    KPLSRMachine k(Kernel::createFromString(KivString("dot")));
    k.bareLearn(record(rows(x), values(s.y)), true);
    EXPECT_EQ(k.nofLatentVectors(), 0) << bad;
    // The matrix form is tested apart from the machines, because callers can reach calcPC directly
    // with data that has not been through a learner.
    UMatrix<double> m(12, 3, 0.0);
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j < 3; ++j) m.q(i, j) = x[i][j];
    EXPECT_TRUE(PCRMachine::calcPC(m, 3, 0, nullptr, nullptr, nullptr).isEmpty()) << bad;
  }
}

TEST(RegressionMachine, PcrSingleComponentCoefficients) {
  Small s = small();
  PCRMachine m;
  m.setMaxNofLatVecs(1);
  URefPointer<PredictionModel> model = m.bareLearn(record(rows(s.x), values(s.y)), false);
  ASSERT_EQ(m.nofLatentVectors(), 1);
  // The latent vector belongs to the machine, so it may only be read while m exists and before
  // another learn replaces it.
  const PCRMachine::LatentVector* lv = m.latentVectors[0];
  double mean = 0, q = 0;
  for (double y : s.y) mean += y / 12;
  // q is the product of the score vector with the centred responses. With a single component each
  // weight is the loading times q divided by ssP, so the model's weights can be rebuilt from what
  // the machine has kept.
  for (int l = 0; l < 12; ++l) q += lv->t[l] * (s.y[l] - mean);
  NumVector<double> w = model->linearWeights();
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(w[c], lv->p[c] * q / lv->ssP, 1e-12) << c;
}

TEST(RegressionMachine, WeightStatisticsAccumulateOverLearns) {
  Small s = small();
  for (int pcr = 0; pcr < 2; ++pcr) {
    PLSRMachine pls;
    PCRMachine pc;
    RegressionMachine& m = pcr ? static_cast<RegressionMachine&>(pc) : pls;
    // Statistics are collected only after this call, and each learn then adds its weights and
    // their squares to the sums.
    m.startWeightStats();
    NumVector<double> w;
    // w ends up with the weights of the second learn. Both learns see the same data, so the sums
    // should be twice these weights and twice their squares: a weight of 2 would give 4 and 8.
    for (int k = 0; k < 2; ++k) w = m.bareLearn(record(rows(s.x), values(s.y)), false)->linearWeights();
    UMatrix<double> sum, sumSq;
    // Returns the number of learns and hands over the sums. It also ends the collection and clears
    // the stored sums, as the last two checks of the loop show, so it can be read only once for
    // each start.
    EXPECT_EQ(m.retrieveWeightStats(sum, sumSq), 2) << pcr;
    // One row for each input and one column for each response. The sizes must be right before the
    // entries are compared.
    ASSERT_TRUE(sum.hasSize(3, 1)) << pcr;
    // The two learns start their iterations from different random vectors.
    for (int c = 0; c < 3; ++c) {
      // The comparison needs a tolerance because the iteration starts at random, and it is
      // relative so that small weights are held to the same number of digits.
      EXPECT_NEAR(sum(c, 0), 2 * w[c], 1e-8 * std::fabs(w[c])) << pcr << " " << c;
      EXPECT_NEAR(sumSq(c, 0), 2 * w[c] * w[c], 1e-8 * w[c] * w[c]) << pcr << " " << c;
    }
    EXPECT_FALSE(m.weightStatsOn);
    EXPECT_TRUE(m.weightSum.isNull());
  }
}

TEST(RegressionModel, ThreeResponsesKeepRowZeroInTheBinaryBody) {
  Small s = small();
  // The raw pointer stays usable next to the counted one because both refer to the same set. It is
  // needed for the members observed and predicted, which the base class pointer does not offer.
  MultiRegressionLabelSet* l = new MultiRegressionLabelSet(12, 3);
  URefPointer<LabelSet> labels(l);
  l->observed = UMatrix<double>(12, 3, 0.0);
  for (int i = 0; i < 12; ++i) {
    l->observed.q(i, 0) = s.y[i];
    l->observed.q(i, 1) = s.x[i][0] - s.x[i][2];
    l->observed.q(i, 2) = 3 * s.x[i][1];
  }
  PLSRMachine m;
  URefPointer<PredictionModel> model = m.bareLearn(record(rows(s.x), labels), true);
  RegressionModel* r = static_cast<RegressionModel*>(model.get());
  // The rest of the test reads these rows by number, so a learner that did not give one row for
  // each response has to stop it here.
  ASSERT_EQ(r->coefficients.rows(), 3);
  EXPECT_EQ(r->bias.size(), 3);
  EXPECT_TRUE(l->predicted.hasSize(12, 3));
  // A multiple-regression label set is left as it is.
  EXPECT_TRUE(model->predict(rows(s.x), labels));
  URefPointer<PredictionModel> back = viaBinary(*model);
  ASSERT_TRUE(back);
  RegressionModel* b = static_cast<RegressionModel*>(back.get());
  // The binary body keeps the coefficients of the first response only, while the three bias values
  // all survive. A model with several responses is therefore reduced when it is stored this way.
  EXPECT_EQ(b->coefficients.rows(), 1);
  EXPECT_EQ(b->bias.size(), 3);
  // Both predictions go into a label set with one response, which uses row 0. That row is stored
  // in full, so the values are equal to the last bit.
  NumVector<double> want = predictions(*model, rows(s.x)), got = predictions(*back, rows(s.x));
  ASSERT_EQ(got.size(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(got[i], want[i]);
  URefPointer<PredictionModel> t = fromText(text(*model));
  ASSERT_TRUE(t);
  // Unlike the binary body, the text form writes the three coefficient rows.
  EXPECT_EQ(static_cast<RegressionModel*>(t.get())->coefficients.rows(), 3);
}

TEST(RegressionModel, TextBodies) {
  struct Case {
    const char* text;
    bool ok;
    int rows, cols;
    double bias;
  };
  // A single column of three is turned into one row, so the first two texts give the same 1 by 3
  // shape. Surplus bias values are accepted, and the unknown section q is skipped. The last four
  // are refused: an empty z, no z, a z without its closing brace, and an end inside the section
  // name B.
  const std::vector<Case> cases = {
      {"{t|pls|regression|Unknown}\n{B|\n( 1 |\n 2 |\n 3 \n)}\n{z|(5 )}\n", true, 1, 3, 5},
      {"{t|pls|regression|Unknown}\n{B|\n( 1 2 3 \n)}\n{z|(5 6 )}\n", true, 1, 3, 5},
      {"{t|pc|regression|Unknown}\n{B|\n( 1 2 |\n 3 4 \n)}\n{z|(-1 2 )}\n{q|ignored}\n", true, 2, 2, -1},
      {"{t|pls|regression|Unknown}\n{B|\n( 1 2 3 \n)}\n{z|()}\n", false, 0, 0, 0},
      {"{t|pls|regression|Unknown}\n{B|\n( 1 2 3 \n)}\n", false, 0, 0, 0},
      {"{t|pls|regression|Unknown}\n{B|\n( 1 2 3 \n)}\n{z|(5 )", false, 0, 0, 0},
      {"{t|pls|regression|Unknown}\n{B", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    URefPointer<PredictionModel> m = fromText(c.text);
    ASSERT_EQ(static_cast<bool>(m), c.ok) << c.text;
    // The assertion before has confirmed that a null model was expected here, and the members
    // below need a real one.
    if (!m) continue;
    RegressionModel* r = static_cast<RegressionModel*>(m.get());
    EXPECT_EQ(r->coefficients.rows(), c.rows) << c.text;
    EXPECT_EQ(r->coefficients.cols(), c.cols) << c.text;
    // The linear bias is the first entry of z, so "(5 6 )" gives 5.
    EXPECT_EQ(m->linearBias(), c.bias) << c.text;
  }
  UOStrStream empty, one;
  // Each number is followed by a blank, also the last one, while an empty vector is written
  // without any blank.
  writeRealsText(&empty, NumVector<double>(0));
  writeRealsText(&one, NumVector<double>(1, 5.0));
  EXPECT_STREQ(empty.str().c_str(), "()");
  EXPECT_STREQ(one.str().c_str(), "(5 )");
  // A model built from its type alone has no coefficients. It must answer with null weights and a
  // bias of 0 instead of reaching into an empty matrix.
  RegressionModel none(PlsRegression);
  EXPECT_TRUE(none.linearWeights().isNull());
  EXPECT_EQ(none.linearBias(), 0.0);
}

TEST(RegressionModel, WrittenBodyReadsBack) {
  Small s = small();
  PLSRMachine m;
  URefPointer<PredictionModel> model = m.bareLearn(record(rows(s.x), values(s.y)), false);
  std::string t = text(*model);
  // The 34 characters end with the blank before the first coefficient. They show that the writer
  // breaks the line after the opening parenthesis, a layout the reader must accept as well as the
  // "( 1" in the cases above.
  EXPECT_EQ(t.compare(0, 34, "{t|pls|regression|Unknown}\n{B|\n(\n "), 0) << t;
  URefPointer<PredictionModel> back = fromText(t);
  ASSERT_TRUE(back) << t;
  NumVector<double> want = predictions(*model, rows(s.x)), got = predictions(*back, rows(s.x));
  // The text keeps six digits for each number and the errors of three weights and the bias add up,
  // so the limit is wider than for the binary form.
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << i;
  // Another label kind: refused.
  URefPointer<LabelSet> classes(nci_data::classes(std::vector<int>(12, 1)));
  // A regression model cannot store its results in class labels, so it returns false although the
  // vectors themselves would fit.
  EXPECT_FALSE(model->predict(rows(s.x), classes));
}

TEST(KernelPls, OneLatentVectorAndBodies) {
  Small s = small();
  KPLSRMachine m(Kernel::createFromString(KivString("radial 0.5")));
  m.setMaxNofLatVecs(1);
  URefPointer<PredictionModel> model = m.bareLearn(record(rows(s.x), values(s.y)), true);
  KPLSRModel* k = static_cast<KPLSRModel*>(model.get());
  EXPECT_EQ(m.nofLatentVectors(), 1);
  // The model keeps one coefficient for each training vector and not for each input: 12 rows for
  // the 12 vectors and one column for the response.
  EXPECT_TRUE(k->coefficients.hasSize(12, 1));
  // The kernel matrix grows with the square of the number of vectors, 144 entries here, and must
  // not stay in the machine after the learn.
  EXPECT_TRUE(m.kernelMatrix.isNull());
  NumVector<double> want = predictions(*model, rows(s.x));
  ASSERT_EQ(want.size(), 12);
  std::string t = text(*model);
  URefPointer<PredictionModel> back = fromText(t);
  ASSERT_TRUE(back) << t;
  NumVector<double> got = predictions(*back, rows(s.x));
  ASSERT_EQ(got.size(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << i;
  URefPointer<PredictionModel> bin = viaBinary(*model);
  ASSERT_TRUE(bin);
  got = predictions(*bin, rows(s.x));
  // The training vectors and coefficients are stored as full doubles in the binary form, so unlike
  // the text form above it must reproduce the predictions exactly.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(got[i], want[i]) << i;
  // Vectors of another pattern type: refused, the labels unchanged.
  CArrayPatternSet<NumVector<int> >* ints = new CArrayPatternSet<NumVector<int> >(2);
  ints->refVector(0) = NumVector<int>(3, 1);
  ints->refVector(1) = NumVector<int>(3, 2);
  URefPointer<VectorSet> other(ints);
  RegressionLabelSet* l = new RegressionLabelSet(2);
  URefPointer<LabelSet> labels(l);
  EXPECT_FALSE(model->predict(other, labels));
  // The type check has to come before anything is written, so the labels still have no predictions
  // at all.
  EXPECT_TRUE(l->predicted.isNull());
}

TEST(KernelPls, RejectedTexts) {
  Small s = small();
  KPLSRMachine m(Kernel::createFromString(KivString("dot")));
  URefPointer<PredictionModel> model = m.bareLearn(record(rows(s.x), values(s.y)), false);
  std::string good = text(*model);
  // The unedited text must load. Only then does a refusal below come from the one change made to
  // it.
  ASSERT_TRUE(fromText(good)) << good;
  // The offsets are used to cut the text into sections, which stand in the order k, n, x, B, c, z.
  // The substrings below depend on that order, so a change in the writer's layout would also need
  // a change here.
  size_t n = good.find("{n|"), x = good.find("{x\n"), b = good.find("{B|"), k = good.find("{k|");
  size_t c = good.find("{c|"), z = good.find("{z|");
  ASSERT_TRUE(n != std::string::npos && x != std::string::npos && b != std::string::npos);
  std::string nSection = good.substr(n, x - n), xSection = good.substr(x, b - x);
  // Everything before the vector count, that is the type line and the kernel. The first two cases
  // put it in front of a rearranged or altered remainder.
  std::string head = good.substr(0, n);
  // Each text breaks one rule: the count n has to come before the vectors x and must not be 0, the
  // kernel name must be known, and the sections c and z must both be there. The last text ends
  // five characters into the B section.
  const std::vector<std::pair<const char*, std::string> > cases = {
      {"x before n", head + xSection + nSection + good.substr(b)},
      {"n of 0", head + "{n|0}\n" + xSection + good.substr(b)},
      {"no kernel name", good.substr(0, k) + "{k|nokernel}\n" + good.substr(n)},
      {"kernel means missing", good.substr(0, c) + good.substr(z)},
      {"response means missing", good.substr(0, z)},
      {"ends inside a section", good.substr(0, b + 5)},
  };
  for (const auto& cs : cases) EXPECT_FALSE(fromText(cs.second)) << cs.first << "\n" << cs.second;
}

}  // namespace regression_test
